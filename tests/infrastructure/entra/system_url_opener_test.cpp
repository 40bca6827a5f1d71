/*
 * Checks how SystemUrlOpener hands a web address to the desktop. The first test feeds it addresses
 * it must refuse and reads the warnings back from a capturing sink. The second points the XDG
 * variables at a scratch directory whose https handler is a script, opens an address, waits for
 * the script's dump of its environment and looks there for one variable that must survive and one
 * that must not.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "infrastructure/auth/entra_pkce/system_url_opener.hpp"
#include "support/own_environment.hpp"
#include "tests/support/doubles/capturing_sink.hpp"

namespace brinkel::auth {
namespace {

// Only addresses that are refused before the desktop is asked: nothing is started.
TEST(SystemUrlOpener, RefusesEverySchemeButTheWebs)
{
    auto const sink = std::make_shared<CapturingSink>();
    ScopedDiagSink const installed(sink);
    SystemUrlOpener opener;
    // The last row has a NUL inside, so its length of 11 is given: built from the bare literal,
    // the view would stop at the NUL and test a shorter address.
    std::string_view const rows[] = {
        "file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/", "ms-settings:", "", "https:",
        std::string_view("https://a\0b", 11),
    };
    for (auto const url : rows) {
        SCOPED_TRACE(url);
        sink->clear();
        auto const opened = opener.open_url(url);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind(), AppErrorKind::auth_browser_open_failed);
        auto const warnings = sink->events_with_message("기본 브라우저 실행 실패");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings.front().level, DiagLevel::warn);
        EXPECT_TRUE(warnings.front().fields.empty());
    }
}

// The desktop's default browser is a script that writes down the environment it was given.
TEST(SystemUrlOpener, StartsTheBrowserWithoutTheProgramsOwnVariables)
{
    namespace fs = std::filesystem;
    auto const root = fs::temp_directory_path() / ("brinkel-opener-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data" / "applications");
    fs::create_directories(root / "config");
    auto const seen = root / "seen-environment";
    // The script writes a .part file and renames it, so the final name appears with the dump
    // complete and the polling below cannot read half of it. The temporary stream closes at the
    // end of this statement, before the opener runs.
    std::ofstream(root / "data" / "applications" / "fake-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fake browser\nMimeType=x-scheme-handler/https;\n"
        << "Exec=sh -c 'env > " << seen.string() << ".part && mv " << seen.string() << ".part " << seen.string() << "' %u\n";
    std::ofstream(root / "config" / "mimeapps.list") << "[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\n";
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root / "none").c_str(), 1);
    ::setenv("BRINKEL_TEST_USERS_OWN", "kept", 1);
    set_own_environment("BRINKEL_TEST_PROGRAMS_OWN", "dropped");

    ASSERT_TRUE(SystemUrlOpener().open_url("https://example.test/sign-in").has_value());
    // The script runs in a process of its own, hence the polling: 200 rounds of 50 ms give it
    // about 10 seconds.
    for (int waited = 0; waited < 200 && !fs::exists(seen); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(seen);
    ASSERT_TRUE(in) << "the browser did not start";
    std::stringstream environment;
    environment << in.rdbuf();
    EXPECT_NE(environment.str().find("\nBRINKEL_TEST_USERS_OWN=kept\n"), std::string::npos) << environment.str();
    EXPECT_EQ(environment.str().find("BRINKEL_TEST_PROGRAMS_OWN"), std::string::npos) << environment.str();
    EXPECT_EQ(environment.str().find(own_environment_list), std::string::npos) << environment.str();
    fs::remove_all(root);
}

} // namespace
} // namespace brinkel::auth
