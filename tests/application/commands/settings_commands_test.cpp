#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application/commands/settings_commands.hpp"
#include "application/usecase/app_handle.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/comment_preset_memory.hpp"
#include "application/usecase/settings_service.hpp"
#include "domain/in_memory_secret_store.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "infrastructure/cache/json_preferences_store.hpp"
#include "support/capturing_sink.hpp"
#include "support/wall_clock.hpp"

namespace brinkel {
namespace {

struct RecordingApp final : AppHandle {
    Status emit_to_all(std::string_view event_name, std::string json_text) override
    {
        events.emplace_back(std::string(event_name), std::move(json_text));
        if (emit_failure)
            return std::unexpected(*emit_failure);
        return {};
    }
    Status set_theme(ThemePreference theme) override
    {
        themes.push_back(theme);
        return {};
    }

    std::vector<std::pair<std::string, std::string>> events;
    std::vector<ThemePreference> themes;
    std::optional<AppError> emit_failure;
};

struct RecordingPresets final : CommentPresetMemory {
    Status fetch_comment_presets() override
    {
        ++fetches;
        if (fetch_failure)
            return std::unexpected(*fetch_failure);
        return {};
    }
    void clear_comment_preset_cache() override { ++clears; }

    int fetches = 0;
    int clears = 0;
    std::optional<AppError> fetch_failure;
};

char const* no_environment(char const*) { return nullptr; }

class SettingsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brinkel-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        data_dir = pattern;
        preferences = cache::JsonPreferencesStore::load(data_dir, no_environment);
        cache = std::make_shared<cache::CacheManager>(data_dir / cache::cache_file_name, std::make_shared<InMemorySecretStore>(), preferences,
                                                      std::make_shared<ManualWallClock>());
        presets = std::make_shared<RecordingPresets>();
        state.settings = std::make_shared<SettingsService>(cache, preferences, presets);
        context = CommandContext{&state, nullptr, &app};
    }
    void TearDown() override { std::filesystem::remove_all(data_dir); }

    CommandOutcome call(std::string_view name, nlohmann::json args = nlohmann::json::object())
    {
        for (auto const& binding : settings_command_bindings()) {
            if (binding.name == name)
                return binding.body(CommandCall{CommandArgs(std::string(name), std::move(args)), "main", context});
        }
        ADD_FAILURE() << "no binding " << name;
        return std::unexpected(CommandFailure::refusal("no binding"));
    }

    bool settings_file_exists() const { return std::filesystem::exists(preferences->path()); }

    std::filesystem::path data_dir;
    std::shared_ptr<cache::JsonPreferencesStore> preferences;
    std::shared_ptr<cache::CacheManager> cache;
    std::shared_ptr<RecordingPresets> presets;
    AppState state;
    RecordingApp app;
    CommandContext context;
};

TEST_F(SettingsCommandsTest, FontSizesOutsideTheEditorsChoiceAreRefusedAndChangeNothing)
{
    struct Row {
        int size;
        bool accepted;
    };
    Row const rows[] = {{16, true}, {15, false}, {10, false}, {11, true}, {14, true}, {17, false}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.size);
        app.events.clear();
        app.themes.clear();
        auto const before = preferences->personalization();
        auto outcome = call("set_personalization",
                            {{"personalization", {{"theme", "light"}, {"editorFontSizePx", row.size}}}});
        if (row.accepted) {
            ASSERT_TRUE(outcome.has_value());
            EXPECT_EQ(nlohmann::json::parse(*outcome)["editorFontSizePx"], row.size);
            EXPECT_EQ(preferences->personalization().editor_font_size_px, row.size);
            ASSERT_EQ(app.events.size(), 1u);
            EXPECT_EQ(app.events[0].first, "personalization-changed");
            EXPECT_EQ(app.events[0].second, *outcome);
            EXPECT_EQ(app.themes, std::vector{ThemePreference::light});
            continue;
        }
        ASSERT_FALSE(outcome.has_value());
        CommandError const* error = outcome.error().error();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->code, "ADO_BAD_REQUEST");
        EXPECT_EQ(error->message, "personalization.fontSize 요청이 유효하지 않습니다");
        EXPECT_EQ(error->localisation.message_key, "errors.ADO_BAD_REQUEST");
        EXPECT_FALSE(error->retryable);
        EXPECT_EQ(preferences->personalization(), before);
        EXPECT_TRUE(app.events.empty());
        EXPECT_TRUE(app.themes.empty());
    }
}

TEST_F(SettingsCommandsTest, AMissingPersonalizationKeyTakesItsDefault)
{
    ASSERT_TRUE(preferences->set_personalization({LocalePreference::ko, ThemePreference::light,
                                                  EditorFontPreference::fira_code, 14, EditorLineHeight::compact})
                    .has_value());
    auto outcome = call("set_personalization", {{"personalization", {{"theme", "dark"}}}});
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, R"({"locale":"system","theme":"dark","editorFont":"system_mono","editorFontSizePx":12,)"
                        R"("editorLineHeight":"normal","effectiveLocale":"en"})");
    EXPECT_EQ(preferences->personalization(),
              (cache::PersonalizationPreference{LocalePreference::system, ThemePreference::dark,
                                                EditorFontPreference::system_mono, 12, EditorLineHeight::normal}));
    // What memory holds is what the file holds.
    auto reloaded = cache::JsonPreferencesStore::load(data_dir, no_environment);
    EXPECT_EQ(reloaded->personalization(), preferences->personalization());
    EXPECT_EQ(app.themes, std::vector{ThemePreference::dark});
}

TEST_F(SettingsCommandsTest, AFailedEventDeliveryIsOnlyAWarning)
{
    auto sink = std::make_shared<CapturingSink>();
    ScopedDiagSink capture(sink);
    app.emit_failure = AppError::internal("no window");
    auto outcome = call("set_personalization", {{"personalization", {{"locale", "ko"}}}});
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(nlohmann::json::parse(*outcome)["effectiveLocale"], "ko");
    EXPECT_EQ(preferences->personalization().locale, LocalePreference::ko);
    auto warnings = sink->events_with_message("Personalization event delivery failed");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, DiagLevel::warn);
}

TEST_F(SettingsCommandsTest, AnUnreadablePersonalizationIsRefusedBeforeAnythingIsStored)
{
    auto outcome = call("set_personalization", {{"personalization", {{"theme", "purple"}}}});
    ASSERT_FALSE(outcome.has_value());
    ASSERT_TRUE(outcome.error().is_refusal());
    EXPECT_TRUE(outcome.error().refusal_text()->starts_with(
        "invalid args `personalization` for command `set_personalization`: "));
    EXPECT_FALSE(settings_file_exists());
    EXPECT_TRUE(app.themes.empty());
}

TEST_F(SettingsCommandsTest, ClearCacheKeepsOrForgetsThePresetsByScope)
{
    struct Row {
        char const* name;
        nlohmann::json args;
        bool degraded;
        std::optional<std::string> failure_code;
        int preset_clears;
        bool contoso_kept;
        bool fabrikam_kept;
    };
    Row const rows[] = {
        {"one organisation", {{"org", "contoso"}}, false, std::nullopt, 0, false, true},
        {"null organisation", {{"org", nullptr}}, false, std::nullopt, 1, false, false},
        {"absent organisation", nlohmann::json::object(), false, std::nullopt, 1, false, false},
        // Rows may still be on disk; success would claim they are gone.
        {"one organisation while degraded", {{"org", "contoso"}}, true, "CACHE_UNAVAILABLE", 0, true, true},
        {"everything while degraded", nlohmann::json::object(), true, std::nullopt, 1, false, false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(cache->set_enabled(true).has_value());
        cache->put("pr:list:contoso", "contoso", 3600, "{}");
        cache->put("pr:list:fabrikam", "fabrikam", 3600, "{}");
        ASSERT_TRUE(cache->get("pr:list:contoso").has_value());
        if (row.degraded)
            cache->mark_degraded(AppError::cache_unavailable("disk full"));
        presets->clears = 0;

        auto outcome = call("clear_cache", row.args);
        if (row.failure_code) {
            ASSERT_FALSE(outcome.has_value());
            ASSERT_NE(outcome.error().error(), nullptr);
            EXPECT_EQ(outcome.error().error()->code, *row.failure_code);
        } else {
            ASSERT_TRUE(outcome.has_value());
            EXPECT_EQ(*outcome, "null");
        }
        EXPECT_EQ(presets->clears, row.preset_clears);
        // Re-enabling clears the degraded mark, so the rows can be looked at.
        ASSERT_TRUE(cache->set_enabled(true).has_value());
        EXPECT_EQ(cache->get("pr:list:contoso").has_value(), row.contoso_kept);
        EXPECT_EQ(cache->get("pr:list:fabrikam").has_value(), row.fabrikam_kept);
        ASSERT_TRUE(cache->clear(std::nullopt).has_value());
    }
}

TEST_F(SettingsCommandsTest, SwitchingTheCacheOffPullsThePresetsFirst)
{
    presets->fetch_failure = AppError(AppErrorKind::network_offline);
    auto refused = call("set_cache_enabled", {{"enabled", false}});
    ASSERT_FALSE(refused.has_value());
    ASSERT_NE(refused.error().error(), nullptr);
    EXPECT_EQ(refused.error().error()->code, "NETWORK_OFFLINE");
    EXPECT_TRUE(preferences->cache_enabled());
    EXPECT_EQ(presets->fetches, 1);

    presets->fetch_failure.reset();
    ASSERT_TRUE(call("set_cache_enabled", {{"enabled", false}}).has_value());
    EXPECT_FALSE(preferences->cache_enabled());
    EXPECT_EQ(presets->fetches, 2);

    ASSERT_TRUE(call("set_cache_enabled", {{"enabled", true}}).has_value());
    EXPECT_TRUE(preferences->cache_enabled());
    EXPECT_EQ(presets->fetches, 2);
    EXPECT_EQ(*call("get_cache_status"), R"({"enabled":true,"stale":false,"degraded":false})");
}

TEST_F(SettingsCommandsTest, WithoutPresetMemoryTheCacheCommandsStillWork)
{
    state.settings = std::make_shared<SettingsService>(cache, preferences, nullptr);
    EXPECT_TRUE(call("set_cache_enabled", {{"enabled", false}}).has_value());
    EXPECT_TRUE(call("clear_cache").has_value());
}

TEST_F(SettingsCommandsTest, SettingsAnswerWhatIsStored)
{
    ASSERT_TRUE(preferences->set_poll_interval_secs(300).has_value());
    ASSERT_TRUE(preferences->set_watch_targets({{7, "main", true, false}, {9, std::nullopt, false, true}}).has_value());
    cache->mark_degraded(AppError::cache_unavailable("disk full"));
    auto settings = nlohmann::json::parse(*call("get_settings"));
    EXPECT_EQ(settings["pollIntervalSecs"], 300);
    EXPECT_EQ(settings["cache"], (nlohmann::json{{"enabled", false}, {"stale", false}, {"degraded", true}}));
    EXPECT_EQ(settings["watchTargets"],
              nlohmann::json::parse(R"([{"pipelineId":7,"branchFilter":"main","notifyOnSuccess":true,"notifyOnFailure":false},)"
                                    R"({"pipelineId":9,"branchFilter":null,"notifyOnSuccess":false,"notifyOnFailure":true}])"));

    ASSERT_TRUE(preferences->set_poll_interval_secs(std::nullopt).has_value());
    EXPECT_TRUE(nlohmann::json::parse(*call("get_settings"))["pollIntervalSecs"].is_null());
}

} // namespace
} // namespace brinkel
