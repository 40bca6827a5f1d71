/*
 * Checks what happens at start-up before a window appears: the identifier comparison, the failure
 * texts, and the back end that setup() builds. The fixture supplies an environment lookup, an
 * in-memory secret store and a recording shell, with the data and home directories placed under a
 * temporary root. The setup tests call setup() with these and then examine three outcomes: the
 * returned state or error, the themes the shell was given, and the files left on disk. A stored
 * settings file therefore has to be written before setup() is called.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/app_setup.hpp"
#include "app/shell_app_handle.hpp"
#include "app/startup_failure.hpp"
#include "application/usecase/comment_preset_service.hpp"
#include "application/usecase/settings_service.hpp"
#include "application/usecase/work_item_service.hpp"
#include "domain/link_opener.hpp"
#include "infrastructure/auth/entra_pkce/url_opener.hpp"
#include "tests/app/recording_shell.hpp"
#include "tests/support/doubles/in_memory_secret_store.hpp"
#include "tests/tools/temp_dir.hpp"

namespace brinkel {
namespace {

TEST(StartupFailure, TheIdentifierMustMatchByteForByte)
{
    struct Row {
        std::string_view identifier;
        bool matches;
    };
    using namespace std::string_view_literals;
    // Covers a changed last letter, a longer name, a name one byte short and the empty name. The
    // row with a trailing NUL needs the sv suffix: built from a plain character pointer, the view
    // would stop at the NUL and equal the first row.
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
    // The constant holds just the tail of the message; setup_failure_text puts the rest in front.
    // setup() itself returns the bare constant as its error.
    EXPECT_EQ(setup_failure_text(identifier_mismatch_text),
              "Failed to setup app: error encountered during setup hook: Release channel and app identifier mismatch");
    EXPECT_EQ(run_failure_text("no display"), "error while running Brinkel: no display");
}

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        variables = {{"XDG_DATA_HOME", (root / "data").string()}, {"HOME", (root / "home").string()}};
        // Answers like getenv, with null for an unset variable. The map is read at the time of the
        // call, so a test may change it after SetUp, and the returned pointer lasts only as long
        // as that map entry is left alone.
        inputs.environment = [this](char const* name) -> char const* {
            auto found = variables.find(name);
            return found != variables.end() ? found->second.c_str() : nullptr;
        };
        inputs.secrets = std::make_shared<InMemorySecretStore>();
    }

    std::filesystem::path data_dir() const { return root / "data" / "com.talmerc.brinkel"; }

    TempDir temp;
    // Taken from temp, so temp has to stay declared above it: members are initialised in
    // declaration order.
    std::filesystem::path const root = temp.path();
    std::map<std::string, std::string> variables;
    SetupInputs inputs;
    RecordingShell shell;
    // The second argument is the address opener. Null is enough here because the tests that use
    // this handle open no address.
    ShellAppHandle app{shell, nullptr};
};

TEST_F(SetupTest, AnotherIdentifierEndsStartUpBeforeAnythingIsTouched)
{
    for (std::string_view identifier : {"com.talmerc.brinkel2", "com.talmerc.brinkeI"}) {
        SCOPED_TRACE(std::string(identifier));
        inputs.configured_identifier = identifier;
        auto back_end = setup(inputs, app);
        ASSERT_FALSE(back_end.has_value());
        EXPECT_EQ(back_end.error(), "Release channel and app identifier mismatch");
        // No data directory and no theme show that the identifier is compared before setup() does
        // its other work.
        EXPECT_FALSE(std::filesystem::exists(root / "data"));
        EXPECT_TRUE(shell.themes.empty());
    }
}

TEST_F(SetupTest, BuildsTheSettingsOverTheDataDirectoryAndAppliesTheStoredTheme)
{
    // Left readable by others from an earlier run: narrowed to the user.
    std::filesystem::create_directories(data_dir());
    // The directory already exists with a wider mode, so setup() has to change the mode and not
    // merely create the directory with a narrow one.
    std::filesystem::permissions(data_dir(), std::filesystem::perms(0755));
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before setup() reads it. The second target leaves out branch_filter, which must come back as
    // nullopt.
    std::ofstream(data_dir() / "settings.json")
        << R"({"personalization":{"theme":"dark"},"cache_enabled":true,"poll_interval_secs":60,"watch_targets":[)"
           R"({"pipeline_id":7,"branch_filter":"main","notify_on_success":true,"notify_on_failure":false},)"
           R"({"pipeline_id":9,"notify_on_success":false,"notify_on_failure":true}]})";

    auto back_end = setup(inputs, app);
    ASSERT_TRUE(back_end.has_value()) << back_end.error();
    struct stat status {};
    ASSERT_EQ(::stat(data_dir().c_str(), &status), 0);
    // The mask drops the file type bits, leaving the permissions: 0755 before, 0700 now.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    EXPECT_EQ(shell.themes, std::vector{platform::ShellTheme::dark});
    SettingsService& settings = *(*back_end)->state.settings;
    EXPECT_EQ(settings.poll_interval_secs(), 60u);
    EXPECT_EQ(settings.theme(), ThemePreference::dark);
    // The cache is not opened at start-up.
    EXPECT_FALSE(std::filesystem::exists(data_dir() / "cache.sqlite3"));

    // Build watching starts from what is stored, counting the window as focused.
    PollingState const& polling = (*back_end)->polling;
    ASSERT_NE(polling.registry, nullptr);
    ASSERT_NE(polling.scheduler, nullptr);
    EXPECT_EQ(polling.registry->watch_targets(),
              (std::vector<WatchTargetPref>{{7, "main", true, false}, {9, std::nullopt, false, true}}));
    // The stored poll_interval_secs of 60 becomes the scheduler's override. Without a stored file
    // the override is 0, as the test for a fresh directory shows.
    EXPECT_EQ(polling.scheduler->interval_override_secs.load(), 60u);
    EXPECT_EQ(polling.scheduler->focus_flag.load(), 1u);
    EXPECT_EQ(polling.scheduler->target, std::nullopt);
}

class RecordingUrlOpener final : public auth::UrlOpener {
public:
    Status open_url(std::string_view url) override
    {
        opened.emplace_back(url);
        return {};
    }
    std::vector<std::string> opened;
};

TEST_F(SetupTest, EveryCommandThatOpensAnAddressUsesTheDesktopsOpener)
{
    // The desktop's opener is the one a test build can point at a log.
    auto const opener = std::make_shared<RecordingUrlOpener>();
    // Built separately because the fixture's own handle has no opener.
    ShellAppHandle desktop{shell, opener};
    auto back_end = setup(inputs, desktop);
    ASSERT_TRUE(back_end.has_value()) << back_end.error();
    ASSERT_TRUE((*back_end)->state.work_item->open_confirmed_address("https://example.com/work-item"));
    ASSERT_TRUE((*back_end)->link_opener->open_link("https://example.com/external"));
    // One list in call order proves that the work item service and the link opener share this one
    // object.
    EXPECT_EQ(opener->opened, (std::vector<std::string>{"https://example.com/work-item", "https://example.com/external"}));
}

TEST_F(SetupTest, AFreshDataDirectoryGivesTheDefaults)
{
    auto back_end = setup(inputs, app);
    ASSERT_TRUE(back_end.has_value()) << back_end.error();
    EXPECT_TRUE(std::filesystem::is_directory(data_dir()));
    EXPECT_EQ(shell.themes, std::vector{platform::ShellTheme::follow_system});
    EXPECT_EQ((*back_end)->state.settings->cache_status(), (CacheStatus{true, false, false}));
    // Falling back to the defaults must not write them out as a file.
    EXPECT_FALSE(std::filesystem::exists(data_dir() / "settings.json"));
    EXPECT_TRUE((*back_end)->polling.registry->watch_targets().empty());
    EXPECT_EQ((*back_end)->polling.scheduler->interval_override_secs.load(), 0u);
}

TEST_F(SetupTest, TheSettingsKeepTheCommentPresetsInStep)
{
    auto back_end = setup(inputs, app);
    ASSERT_TRUE(back_end.has_value()) << back_end.error();
    AppState& state = (*back_end)->state;
    ASSERT_NE(state.comment_preset, nullptr);
    // Puts an entry straight into the service's memory, so that its absence at the end can only
    // come from the settings calls below.
    state.comment_preset->memory().set(preset_store_key("user-1"), {{"review", "Review", "Looks good"}});
    // Nobody is signed in: the fetch before switching off answers the built-ins and the
    // switch goes ahead.
    ASSERT_TRUE(state.settings->set_cache_enabled(false).has_value());
    EXPECT_FALSE(state.settings->cache_status().enabled);
    // Clearing the whole cache reaches the service's memory.
    ASSERT_TRUE(state.settings->clear_cache(std::nullopt).has_value());
    EXPECT_EQ(state.comment_preset->memory().find(preset_store_key("user-1")), std::nullopt);
}

} // namespace
} // namespace brinkel
