#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/app_setup.hpp"
#include "app/shell_app_handle.hpp"
#include "app/startup_failure.hpp"
#include "application/usecase/settings_service.hpp"
#include "domain/in_memory_secret_store.hpp"
#include "tests/app/recording_shell.hpp"

namespace brinkel {
namespace {

TEST(StartupFailure, TheIdentifierMustMatchByteForByte)
{
    struct Row {
        std::string_view identifier;
        bool matches;
    };
    using namespace std::string_view_literals;
    Row const rows[] = {
        {"com.talmerc.brinkel", true},
        {"com.talmerc.brinkeL", false},
        {"com.talmerc.brinkel.beta", false},
        {"com.talmerc.brinke", false},
        {"com.talmerc.brinkel\0"sv, false},
        {"", false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.identifier));
        EXPECT_EQ(app_identifier_matches(row.identifier), row.matches);
    }
}

TEST(StartupFailure, FatalTextsNameTheirStep)
{
    EXPECT_EQ(setup_failure_text(identifier_mismatch_text),
              "Failed to setup app: error encountered during setup hook: Release channel and app identifier mismatch");
    EXPECT_EQ(run_failure_text("no display"), "error while running Brinkel: no display");
}

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brinkel-setup-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        variables = {{"XDG_DATA_HOME", (root / "data").string()}, {"HOME", (root / "home").string()}};
        inputs.environment = [this](char const* name) -> char const* {
            auto found = variables.find(name);
            return found != variables.end() ? found->second.c_str() : nullptr;
        };
        inputs.secrets = std::make_shared<InMemorySecretStore>();
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path data_dir() const { return root / "data" / "com.talmerc.brinkel"; }

    std::filesystem::path root;
    std::map<std::string, std::string> variables;
    SetupInputs inputs;
    RecordingShell shell;
    ShellAppHandle app{shell};
};

TEST_F(SetupTest, AnotherIdentifierEndsStartUpBeforeAnythingIsTouched)
{
    for (std::string_view identifier : {"com.talmerc.brinkel2", "com.talmerc.brinkeI"}) {
        SCOPED_TRACE(std::string(identifier));
        inputs.configured_identifier = identifier;
        auto back_end = setup(inputs, app);
        ASSERT_FALSE(back_end.has_value());
        EXPECT_EQ(back_end.error(), "Release channel and app identifier mismatch");
        EXPECT_FALSE(std::filesystem::exists(root / "data"));
        EXPECT_TRUE(shell.themes.empty());
    }
}

TEST_F(SetupTest, BuildsTheSettingsOverTheDataDirectoryAndAppliesTheStoredTheme)
{
    // Left readable by others from an earlier run: narrowed to the user.
    std::filesystem::create_directories(data_dir());
    std::filesystem::permissions(data_dir(), std::filesystem::perms(0755));
    std::ofstream(data_dir() / "settings.json") << R"({"personalization":{"theme":"dark"},"cache_enabled":true,"poll_interval_secs":60,"watch_targets":[]})";

    auto back_end = setup(inputs, app);
    ASSERT_TRUE(back_end.has_value()) << back_end.error();
    struct stat status {};
    ASSERT_EQ(::stat(data_dir().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    EXPECT_EQ(shell.themes, std::vector{platform::ShellTheme::dark});
    SettingsService& settings = *(*back_end)->state.settings;
    EXPECT_EQ(settings.poll_interval_secs(), 60u);
    EXPECT_EQ(settings.theme(), ThemePreference::dark);
    // The cache is not opened at start-up.
    EXPECT_FALSE(std::filesystem::exists(data_dir() / "cache.sqlite3"));
}

TEST_F(SetupTest, AFreshDataDirectoryGivesTheDefaults)
{
    auto back_end = setup(inputs, app);
    ASSERT_TRUE(back_end.has_value()) << back_end.error();
    EXPECT_TRUE(std::filesystem::is_directory(data_dir()));
    EXPECT_EQ(shell.themes, std::vector{platform::ShellTheme::follow_system});
    EXPECT_EQ((*back_end)->state.settings->cache_status(), (cache::CacheStatus{true, false, false}));
    EXPECT_FALSE(std::filesystem::exists(data_dir() / "settings.json"));
}

} // namespace
} // namespace brinkel
