/*
 * Calls the settings, cache, polling and watch target commands by their catalogue names, then
 * checks both the answer and what is left in memory, on disk and in the polling objects. The
 * fixture wires a preferences store, a cache manager and a preset service over one temporary
 * directory, with doubles for the account, the secrets, the clock and the application. A command
 * body reaches these objects through one shared context, and the test inspects the same objects
 * afterwards. Several tests load a second preferences store from the directory to check the file
 * itself. The failure tests fix the order of work: a value has to be stored before the scheduler
 * or the watch registry follows it.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/doubles/quiet_app.hpp"
#include "application/usecase/app_handle.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/comment_preset_service.hpp"
#include "application/usecase/settings_service.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "infrastructure/cache/comment_preset_store.hpp"
#include "infrastructure/cache/json_preferences_store.hpp"
#include "polling/polling_state.hpp"
#include "support/wall_clock.hpp"
#include "tests/application/commands/session_commands_support.hpp"
#include "tests/support/doubles/capturing_sink.hpp"
#include "tests/support/doubles/in_memory_secret_store.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"
#include "tests/tools/temp_dir.hpp"

namespace brinkel {
namespace {

// Keeps emitted events and applied themes in call order, so a test can see that a refused command
// reached neither. The lists grow until a test clears them.
struct RecordingApp final : testing::QuietApp {
    Status emit_to_all(std::string_view event_name, std::string json_text) override
    {
        // Recorded before the failure check, so an event whose delivery fails is still listed.
        events.emplace_back(std::string(event_name), std::move(json_text));
        // The error is copied out, so delivery keeps failing until a test resets the field.
        if (emit_failure)
            return std::unexpected(*emit_failure);
        return {};
    }
    Status set_theme(ThemePreference theme) override
    {
        themes.push_back(theme);
        return {};
    }

    // Event name and JSON text, oldest first.
    std::vector<std::pair<std::string, std::string>> events;
    std::vector<ThemePreference> themes;
    // Empty means that delivery succeeds.
    std::optional<AppError> emit_failure;
};

// Answers null for whatever name is asked, as getenv does for an unset variable, so the
// environment of the machine running the tests cannot change a result.
char const* no_environment(char const*) { return nullptr; }

// GoogleTest builds a new fixture for each test, so the directory, the stores and the polling
// state are not shared between tests.
class SettingsCommandsTest : public ::testing::Test {
protected:
    // The order follows the dependencies: the cache takes the preferences, the preset store takes
    // the cache, and the two services take what was built before them.
    void SetUp() override
    {
        // The directory is still empty here, so a test starts without a settings file. The tests
        // for refused input rely on that when they check that no file appeared.
        preferences = cache::JsonPreferencesStore::load(data_dir, no_environment);
        // The cache and the preset store share this one clock, so they cannot disagree about the
        // time.
        auto const clock = std::make_shared<ManualWallClock>();
        cache = std::make_shared<cache::CacheManager>(data_dir / cache::cache_file_name, std::make_shared<InMemorySecretStore>(), preferences,
                                                      clock);
        accounts = std::make_shared<testing::FakeAccounts>();
        // The account id is "user-1"; memory_key() builds its key from the same id.
        accounts->account = std::optional<Account>(testing::dana());
        preset_store = std::make_shared<cache::CacheCommentPresetStore>(cache, clock);
        state.comment_preset = std::make_shared<CommentPresetService>(accounts, preset_store);
        // Holds the same cache and preferences objects as the fixture, so a test sees the effect
        // of a command without going through another command.
        state.settings = std::make_shared<SettingsService>(cache, preferences, state.comment_preset);
        polling = PollingState{std::make_shared<WatchRegistry>(), new_poll_scheduler(std::nullopt)};
        // Plain pointers to members of the fixture, which live as long as the context. Since the
        // body goes through the state pointer, a test may swap a service in the state without
        // rebuilding the context.
        context = CommandContext{&state, &polling, &app};
    }

    // Goes through the catalogue row, so reading the arguments and turning errors into outcomes
    // are tested along with the service. The default is an empty object, which means that each key
    // is absent.
    CommandOutcome call(std::string_view name, nlohmann::json args = nlohmann::json::object())
    {
        return testing::run_command(name, std::move(args), context);
    }

    // Asks the disk and not the store, because a refused command must not even create the file.
    bool settings_file_exists() const { return std::filesystem::exists(preferences->path()); }
    bool cache_file_exists() const { return std::filesystem::exists(data_dir / cache::cache_file_name); }
    // A directory where the file goes makes every write of the preferences fail.
    // A directory where the file belongs, which cannot be moved aside over an older file.
    void block_settings_file() const
    {
        // The parents are created too, so the settings path itself becomes a directory. The inner
        // folder keeps it from being empty, so it cannot be removed as an empty directory could.
        std::filesystem::create_directories(preferences->path() / "blocked");
        // A plain file takes the name with the added suffix. Renaming a directory onto an existing
        // file is an error, so the directory stays where it is.
        std::ofstream(preferences->path().string() + ".unreadable") << "older";
    }

    // Must use the id of the account that SetUp signs in, or the tests would look at an entry the
    // service does not use.
    std::string memory_key() const { return preset_store_key(testing::dana().id); }
    bool presets_in_memory() const { return state.comment_preset->memory().find(memory_key()).has_value(); }

    // A success gives the text "success", so comparing with an error code also fails when a
    // command works unexpectedly.
    static std::string failure_code(CommandOutcome const& outcome) { return testing::outcome_code(outcome); }

    // Declared first because data_dir is initialised from it, and members are initialised in
    // declaration order. For the same reason it is destroyed last, after the stores that work in
    // the directory.
    TempDir temp;
    std::filesystem::path const data_dir = temp.path();
    std::shared_ptr<cache::JsonPreferencesStore> preferences;
    std::shared_ptr<cache::CacheManager> cache;
    std::shared_ptr<testing::FakeAccounts> accounts;
    std::shared_ptr<cache::CacheCommentPresetStore> preset_store;
    AppState state;
    PollingState polling;
    RecordingApp app;
    CommandContext context;
};

// Each request also carries a valid theme, so a refused size shows that no part of the request is
// applied.
TEST_F(SettingsCommandsTest, FontSizesOutsideTheEditorsChoiceAreRefusedAndChangeNothing)
{
    struct Row {
        int size;
        bool accepted;
    };
    // 15 is refused between the accepted 14 and 16, so the sizes are a set of choices and not a
    // range. 10 and 17 lie just beyond the smallest and largest sizes accepted here.
    Row const rows[] = {{16, true}, {15, false}, {10, false}, {11, true}, {14, true}, {17, false}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.size);
        // The same application double serves all rows, so an event of an accepted row would
        // otherwise be counted against the next one.
        app.events.clear();
        app.themes.clear();
        // Not always the defaults: for size 15 this is what the accepted 16 stored just before.
        auto const before = preferences->personalization();
        auto outcome = call("set_personalization",
                            {{"personalization", {{"theme", "light"}, {"editorFontSizePx", row.size}}}});
        if (row.accepted) {
            ASSERT_TRUE(outcome.has_value());
            EXPECT_EQ(nlohmann::json::parse(*outcome)["editorFontSizePx"], row.size);
            EXPECT_EQ(preferences->personalization().editor_font_size_px, row.size);
            ASSERT_EQ(app.events.size(), 1u);
            EXPECT_EQ(app.events[0].first, "personalization-changed");
            // Listeners get exactly the text that the caller gets, so the two cannot drift apart.
            EXPECT_EQ(app.events[0].second, *outcome);
            EXPECT_EQ(app.themes, std::vector{ThemePreference::light});
            continue;
        }
        ASSERT_FALSE(outcome.has_value());
        // The pointer is null for a refusal. A coded error here means that the arguments could be
        // read and the value itself was rejected.
        CommandError const* error = outcome.error().error();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->code, "ADO_BAD_REQUEST");
        EXPECT_EQ(error->message, "personalization.fontSize 요청이 유효하지 않습니다");
        EXPECT_EQ(error->localisation.message_key, "errors.ADO_BAD_REQUEST");
        EXPECT_FALSE(error->retryable);
        // Compares the whole value, so a theme stored on its own would be noticed as well.
        EXPECT_EQ(preferences->personalization(), before);
        EXPECT_TRUE(app.events.empty());
        EXPECT_TRUE(app.themes.empty());
    }
}

TEST_F(SettingsCommandsTest, AMissingPersonalizationKeyTakesItsDefault)
{
    // Each value differs from the one expected after the call, so a field carried over from the
    // old settings would show: the 14 has to become 12, not stay.
    ASSERT_TRUE(preferences->set_personalization({LocalePreference::ko, ThemePreference::light,
                                                  EditorFontPreference::fira_code, 14, EditorLineHeight::compact})
                    .has_value());
    auto outcome = call("set_personalization", {{"personalization", {{"theme", "dark"}}}});
    ASSERT_TRUE(outcome.has_value());
    // Compared as text, which also fixes the order of the keys. The locale stays "system" in the
    // answer, while effectiveLocale gives the language it resolves to, here "en".
    EXPECT_EQ(*outcome, R"({"locale":"system","theme":"dark","editorFont":"system_mono","editorFontSizePx":12,)"
                        R"("editorLineHeight":"normal","effectiveLocale":"en"})");
    // The stored value has five fields; effectiveLocale belongs to the answer only.
    EXPECT_EQ(preferences->personalization(),
              (StoredPersonalization{LocalePreference::system, ThemePreference::dark,
                                                EditorFontPreference::system_mono, 12, EditorLineHeight::normal}));
    // What memory holds is what the file holds.
    auto reloaded = cache::JsonPreferencesStore::load(data_dir, no_environment);
    EXPECT_EQ(reloaded->personalization(), preferences->personalization());
    EXPECT_EQ(app.themes, std::vector{ThemePreference::dark});
}

// The new locale is kept and answered although the event cannot be delivered. The failure goes to
// the diagnostics instead of the caller.
TEST_F(SettingsCommandsTest, AFailedEventDeliveryIsOnlyAWarning)
{
    auto sink = std::make_shared<CapturingSink>();
    // Has to be in place before the call, since the warning is raised during it.
    ScopedDiagSink capture(sink);
    app.emit_failure = AppError::internal("no window");
    auto outcome = call("set_personalization", {{"personalization", {{"locale", "ko"}}}});
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(nlohmann::json::parse(*outcome)["effectiveLocale"], "ko");
    EXPECT_EQ(preferences->personalization().locale, LocalePreference::ko);
    // Events are looked up by message, so rewording the warning means changing this text too.
    auto warnings = sink->events_with_message("Personalization event delivery failed");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, DiagLevel::warn);
}

// "purple" is no known theme, so the command ends while its arguments are being read and the
// service has nothing to store.
TEST_F(SettingsCommandsTest, AnUnreadablePersonalizationIsRefusedBeforeAnythingIsStored)
{
    auto outcome = call("set_personalization", {{"personalization", {{"theme", "purple"}}}});
    ASSERT_FALSE(outcome.has_value());
    ASSERT_TRUE(outcome.error().is_refusal());
    // Only the start is compared, which leaves the detail after the colon free to change.
    EXPECT_TRUE(outcome.error().refusal_text()->starts_with(
        "invalid args `personalization` for command `set_personalization`: "));
    // Nothing earlier in this test writes settings, so a file here could only come from the
    // refused call.
    EXPECT_FALSE(settings_file_exists());
    EXPECT_TRUE(app.themes.empty());
}

// Naming an organisation limits the clear to its rows and keeps the presets. A null and an absent
// organisation both mean everything, presets included.
TEST_F(SettingsCommandsTest, ClearCacheKeepsOrForgetsThePresetsByScope)
{
    struct Row {
        char const* name;
        nlohmann::json args;
        // Whether the cache is marked degraded just before the command runs.
        bool degraded;
        // Empty where the command has to succeed and answer null.
        std::optional<std::string> failure_code;
        bool presets_kept; // presets are account-wide, so one organisation's clear keeps them
        bool contoso_kept;
        bool fabrikam_kept;
    };
    // Traced for the first row: clearing "contoso" leaves the fabrikam row and both preset
    // entries, and only the contoso row is gone. In the fourth row the same call fails and removes
    // nothing.
    Row const rows[] = {
        {"one organisation", {{"org", "contoso"}}, false, std::nullopt, true, false, true},
        {"null organisation", {{"org", nullptr}}, false, std::nullopt, false, false, false},
        {"absent organisation", nlohmann::json::object(), false, std::nullopt, false, false, false},
        // Rows may still be on disk; success would claim they are gone.
        {"one organisation while degraded", {{"org", "contoso"}}, true, "CACHE_UNAVAILABLE", true, true, true},
        {"everything while degraded", nlohmann::json::object(), true, std::nullopt, false, false, false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(cache->set_enabled(true).has_value());
        // One row for each organisation, so clearing one can be seen to spare the other.
        cache->put("pr:list:contoso", "contoso", 3600, "{}");
        cache->put("pr:list:fabrikam", "fabrikam", 3600, "{}");
        // Without this check, a row that was never written would pass for one that was cleared.
        ASSERT_TRUE(cache->get("pr:list:contoso").has_value());
        state.comment_preset->memory().set(memory_key(), {{"review", "Review", "Looks good"}});
        // An entry with an empty list still counts as present. It shows that a full clear forgets
        // the presets of other accounts too, not just those of the signed-in one.
        state.comment_preset->memory().set(preset_store_key("someone-else"), {});
        if (row.degraded)
            cache->mark_degraded(AppError::cache_unavailable("disk full"));

        auto outcome = call("clear_cache", row.args);
        if (row.failure_code) {
            EXPECT_EQ(failure_code(outcome), *row.failure_code);
        } else {
            ASSERT_TRUE(outcome.has_value());
            EXPECT_EQ(*outcome, "null");
        }
        EXPECT_EQ(presets_in_memory(), row.presets_kept);
        EXPECT_EQ(state.comment_preset->memory().find(preset_store_key("someone-else")).has_value(), row.presets_kept);
        // Re-enabling clears the degraded mark, so the rows can be looked at.
        ASSERT_TRUE(cache->set_enabled(true).has_value());
        EXPECT_EQ(cache->get("pr:list:contoso").has_value(), row.contoso_kept);
        EXPECT_EQ(cache->get("pr:list:fabrikam").has_value(), row.fabrikam_kept);
        // Empties the cache for the next row, where a leftover could pass for a row that was kept.
        ASSERT_TRUE(cache->clear(std::nullopt).has_value());
    }
}

// Switching the cache off removes its file, so the presets have to be fetched first. When that
// fetch fails, the command must stop before it changes anything.
TEST_F(SettingsCommandsTest, AFailedPresetFetchLeavesTheCacheOnWithItsFiles)
{
    cache->put("pr:list:contoso", "contoso", 3600, "{}");
    ASSERT_TRUE(cache_file_exists());
    // Fetching the presets needs the account, so a failing account lookup is enough to make the
    // fetch fail.
    accounts->account = std::unexpected(AppError(AppErrorKind::network_offline));

    auto refused = call("set_cache_enabled", {{"enabled", false}});
    EXPECT_EQ(failure_code(refused), "NETWORK_OFFLINE");
    // The preference, the file and the row are checked separately, since a switch-off that stopped
    // halfway could leave them at odds.
    EXPECT_TRUE(preferences->cache_enabled());
    EXPECT_TRUE(cache_file_exists());
    EXPECT_TRUE(cache->get("pr:list:contoso").has_value());
}

TEST_F(SettingsCommandsTest, SwitchingTheCacheOffKeepsTheStoredPresetsInMemory)
{
    std::vector<CommentPresetInput> const typed{{"/review", "Review", "Looks good"}};
    // The persisted flag shows that the presets reached the cache, so the later answer with the
    // flag off marks a real change.
    ASSERT_TRUE(preset_store->save_comment_presets(testing::dana().id, typed).value().persisted);

    ASSERT_TRUE(call("set_cache_enabled", {{"enabled", false}}).has_value());
    EXPECT_FALSE(preferences->cache_enabled());
    EXPECT_FALSE(cache_file_exists());
    // The database is gone; the presets answer from memory.
    auto listed = state.comment_preset->fetch_comment_presets();
    ASSERT_TRUE(listed.has_value());
    // The list is complete, but the flag tells the caller that it is no longer backed by the
    // cache.
    EXPECT_FALSE(listed->persisted);
    // One preset was typed and four others join it. The typed one comes first, and its "/review"
    // has become the id "custom:review".
    ASSERT_EQ(listed->presets.size(), 5u);
    EXPECT_EQ(listed->presets[0].id, "custom:review");

    // Switching on has no presets to rescue, so it must not ask for the account again. The count
    // is taken here because switching off and listing may have raised it.
    int const calls_before = accounts->get_account_calls;
    ASSERT_TRUE(call("set_cache_enabled", {{"enabled", true}}).has_value());
    EXPECT_TRUE(preferences->cache_enabled());
    EXPECT_EQ(accounts->get_account_calls, calls_before);
    EXPECT_EQ(*call("get_cache_status"), R"({"enabled":true,"stale":false,"degraded":false})");
}

TEST_F(SettingsCommandsTest, WithoutPresetMemoryTheCacheCommandsStillWork)
{
    // Replaces the service from SetUp with one that has no preset service, so both commands have
    // to skip the preset step instead of using a null pointer.
    state.settings = std::make_shared<SettingsService>(cache, preferences, nullptr);
    EXPECT_TRUE(call("set_cache_enabled", {{"enabled", false}}).has_value());
    // Without an organisation this is the full clear, the scope that would otherwise forget the
    // presets.
    EXPECT_TRUE(call("clear_cache").has_value());
}

TEST_F(SettingsCommandsTest, SettingsAnswerWhatIsStored)
{
    ASSERT_TRUE(preferences->set_poll_interval_secs(300).has_value());
    // The fields are pipeline, branch, notify on success and notify on failure. {7, "main", true,
    // false} has to come out under those four JSON keys with the same values.
    ASSERT_TRUE(preferences->set_watch_targets({{7, "main", true, false}, {9, std::nullopt, false, true}}).has_value());
    cache->mark_degraded(AppError::cache_unavailable("disk full"));
    auto settings = nlohmann::json::parse(*call("get_settings"));
    EXPECT_EQ(settings["pollIntervalSecs"], 300);
    // A degraded cache is reported as not enabled, although the preference was not switched off in
    // this test.
    EXPECT_EQ(settings["cache"], (nlohmann::json{{"enabled", false}, {"stale", false}, {"degraded", true}}));
    EXPECT_EQ(settings["watchTargets"],
              nlohmann::json::parse(R"([{"pipelineId":7,"branchFilter":"main","notifyOnSuccess":true,"notifyOnFailure":false},)"
                                    R"({"pipelineId":9,"branchFilter":null,"notifyOnSuccess":false,"notifyOnFailure":true}])"));

    // Takes the 300 stored above away again.
    ASSERT_TRUE(preferences->set_poll_interval_secs(std::nullopt).has_value());
    EXPECT_TRUE(nlohmann::json::parse(*call("get_settings"))["pollIntervalSecs"].is_null());
}

TEST_F(SettingsCommandsTest, PollIntervalIsStoredThenSteersTheScheduler)
{
    struct Row {
        char const* name;
        nlohmann::json args;
        std::string outcome; // "success", a CommandError code or "refusal"
        // Empty means automatic.
        std::optional<std::uint64_t> stored;
        // 0 stands for no override, so the two automatic rows expect an empty stored value
        // together with 0 here.
        std::uint64_t override_secs;
        // Empty where no message is compared.
        std::string message;
    };
    // Each row starts from a stored 60 seconds.
    Row const rows[] = {
        {"null is automatic", {{"seconds", nullptr}}, "success", std::nullopt, 0, ""},
        {"absent is automatic", nlohmann::json::object(), "success", std::nullopt, 0, ""},
        {"five minutes", {{"seconds", 300}}, "success", 300, 300, ""},
        {"half a minute", {{"seconds", 30}}, "success", 30, 30, ""},
        {"zero", {{"seconds", 0}}, "MAPPING_FAILED", 60, 60, "응답 해석 실패: 지원하지 않는 폴링 간격입니다: 0초"},
        {"45", {{"seconds", 45}}, "MAPPING_FAILED", 60, 60, "응답 해석 실패: 지원하지 않는 폴링 간격입니다: 45초"},
        {"a string", {{"seconds", "30"}}, "refusal", 60, 60, ""},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(preferences->set_poll_interval_secs(60).has_value());
        // Both places hold 60 before the call, so a rejected row must still read 60 in each, while
        // an automatic row has to move to empty and 0.
        polling.scheduler->interval_override_secs = 60;

        auto outcome = call("set_poll_interval", row.args);
        // 45 is a readable number that is not on offer and gives a coded error. The text "30" is
        // not taken as a number and is refused while the arguments are read.
        EXPECT_EQ(failure_code(outcome), row.outcome);
        if (outcome) {
            EXPECT_EQ(*outcome, "null");
        }
        if (!row.message.empty()) {
            ASSERT_FALSE(outcome.has_value());
            ASSERT_NE(outcome.error().error(), nullptr);
            EXPECT_EQ(outcome.error().error()->message, row.message);
        }
        EXPECT_EQ(preferences->poll_interval_secs(), row.stored);
        // A store loaded afresh shows what the file holds, so memory and file cannot differ
        // unnoticed.
        EXPECT_EQ(cache::JsonPreferencesStore::load(data_dir, no_environment)->poll_interval_secs(), row.stored);
        EXPECT_EQ(polling.scheduler->interval_override_secs.load(), row.override_secs);
    }
    // The last row left 60 stored, so null has something to remove.
    ASSERT_TRUE(call("set_poll_interval", {{"seconds", nullptr}}).has_value());
    EXPECT_TRUE(nlohmann::json::parse(*call("get_settings"))["pollIntervalSecs"].is_null());
}

// The interval is stored before the scheduler is told. Otherwise the scheduler would run on an
// interval that is lost at the next start.
TEST_F(SettingsCommandsTest, AnIntervalThatCannotBeStoredLeavesTheOverride)
{
    // Set on the scheduler alone; the preferences hold no interval, which is why the last check
    // expects none and not 60.
    polling.scheduler->interval_override_secs = 60;
    block_settings_file();
    auto outcome = call("set_poll_interval", {{"seconds", 300}});
    ASSERT_FALSE(outcome.has_value());
    ASSERT_NE(outcome.error().error(), nullptr);
    EXPECT_EQ(polling.scheduler->interval_override_secs.load(), 60u);
    // The store must not keep a value in memory that it failed to write.
    EXPECT_EQ(preferences->poll_interval_secs(), std::nullopt);
}

TEST_F(SettingsCommandsTest, WatchTargetsAreStoredThenReplaceTheRunningList)
{
    // Pipeline 1 has to be gone afterwards, which tells replacing the list from adding to it.
    replace_watch_targets(*polling.registry, {{1, std::nullopt, true, true}});
    // Taken as sent: a pipeline twice is not merged.
    auto outcome = call("set_watch_target_prefs",
                        nlohmann::json::parse(R"({"targets":[)"
                                              R"({"pipelineId":7,"branchFilter":"main","notifyOnSuccess":true,"notifyOnFailure":false},)"
                                              R"({"pipelineId":9,"branchFilter":null,"notifyOnSuccess":false,"notifyOnFailure":true},)"
                                              R"({"pipelineId":7,"notifyOnSuccess":false,"notifyOnFailure":false}]})"));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, "null");
    // The third target was sent without a branchFilter and reads the same as the explicit null of
    // the second. The order and both entries for pipeline 7 are kept.
    std::vector<WatchTargetPref> const expected{
        {7, "main", true, false}, {9, std::nullopt, false, true}, {7, std::nullopt, false, false}};
    EXPECT_EQ(polling.registry->watch_targets(), expected);
    EXPECT_EQ(cache::JsonPreferencesStore::load(data_dir, no_environment)->watch_targets(), expected);

    // An empty array is a valid list: it clears the running targets and the stored ones instead of
    // being refused.
    ASSERT_TRUE(call("set_watch_target_prefs", {{"targets", nlohmann::json::array()}}).has_value());
    EXPECT_TRUE(polling.registry->watch_targets().empty());
    EXPECT_TRUE(preferences->watch_targets().empty());
}

// Covers both ways to fail before the registry is touched: arguments that cannot be read, and a
// list that cannot be written.
TEST_F(SettingsCommandsTest, WatchTargetsThatAreNotStoredDoNotReachTheRunningList)
{
    std::vector<WatchTargetPref> const running{{1, std::nullopt, true, true}};
    replace_watch_targets(*polling.registry, running);
    nlohmann::json const one_target = nlohmann::json::parse(
        R"({"targets":[{"pipelineId":7,"branchFilter":null,"notifyOnSuccess":true,"notifyOnFailure":true}]})");

    // The id is a string where a number is needed, so the whole list is refused.
    auto unreadable = call("set_watch_target_prefs", nlohmann::json::parse(R"({"targets":[{"pipelineId":"7"}]})"));
    ASSERT_FALSE(unreadable.has_value());
    ASSERT_TRUE(unreadable.error().is_refusal());
    EXPECT_TRUE(unreadable.error().refusal_text()->starts_with(
        "invalid args `targets` for command `set_watch_target_prefs`: "));
    // Has to come before block_settings_file(), which puts a directory at this very path and would
    // make the check fail.
    EXPECT_FALSE(settings_file_exists());
    EXPECT_EQ(polling.registry->watch_targets(), running);

    block_settings_file();
    auto unstored = call("set_watch_target_prefs", one_target);
    ASSERT_FALSE(unstored.has_value());
    // A coded error, unlike the refusal above, because these arguments are readable and only the
    // write fails.
    EXPECT_NE(unstored.error().error(), nullptr);
    EXPECT_EQ(polling.registry->watch_targets(), running);
    EXPECT_TRUE(preferences->watch_targets().empty());
}

} // namespace
} // namespace brinkel
