/*
 * Checks the JSON of the settings, application info and update payloads. Only the personalization
 * part goes through a mapping, which joins the stored preference with an effective locale supplied
 * by the caller; the other values are filled in directly and then written.
 */
#include <gtest/gtest.h>

#include "application/commands/payloads/settings_payloads.hpp"
#include "support/json/writer.hpp"

namespace brinkel::commands {
namespace {

// Every preference here is set to something other than its default, so a value that failed to
// reach the payload would show up as the default text instead.
TEST(SettingsPayloads, SettingsAreWrittenKeyForKey)
{
    PersonalizationPreference preference;
    preference.locale = LocalePreference::en;
    preference.theme = ThemePreference::dark;
    preference.editor_font = EditorFontPreference::jetbrains_mono;
    preference.editor_font_size_px = 14;
    preference.editor_line_height = EditorLineHeight::relaxed;

    SettingsDto settings;
    settings.personalization = personalization_dto_from_preference(preference, "en");
    settings.cache = {true, false, false};
    settings.poll_interval_secs = 60;
    // The initializers follow member order: pipeline id, branch filter, notify on success, notify
    // on failure. The two targets have opposite notify flags, so swapping them would change the
    // text, and the second one's missing filter becomes null.
    settings.watch_targets = {{7, "main", true, false}, {8, std::nullopt, false, true}};
    EXPECT_EQ(json::write_json(settings),
              R"({"personalization":{"locale":"en","theme":"dark","editorFont":"jetbrains_mono","editorFontSizePx":14,)"
              R"("editorLineHeight":"relaxed","effectiveLocale":"en"},"cache":{"enabled":true,"stale":false,"degraded":false},)"
              R"("pollIntervalSecs":60,"watchTargets":[{"pipelineId":7,"branchFilter":"main","notifyOnSuccess":true,"notifyOnFailure":false},)"
              R"({"pipelineId":8,"branchFilter":null,"notifyOnSuccess":false,"notifyOnFailure":true}]})");
}

// A default preference keeps "system" as the chosen locale, while effectiveLocale carries the "ko"
// that was passed in; the choice and its outcome are separate keys. An unset poll interval is
// written as null, not as 0.
TEST(SettingsPayloads, DefaultsWriteAutomaticPollingAndNoWatches)
{
    SettingsDto settings;
    settings.personalization = personalization_dto_from_preference(PersonalizationPreference{}, "ko");
    EXPECT_EQ(json::write_json(settings),
              R"({"personalization":{"locale":"system","theme":"system","editorFont":"system_mono","editorFontSizePx":12,)"
              R"("editorLineHeight":"normal","effectiveLocale":"ko"},"cache":{"enabled":false,"stale":false,"degraded":false},)"
              R"("pollIntervalSecs":null,"watchTargets":[]})");
}

TEST(SettingsPayloads, ApplicationAndUpdatePayloads)
{
    EXPECT_EQ(json::write_json(AppInfoDto{"Brinkel", "1.4.0", "1400", "stable", "x86_64"}),
              R"({"name":"Brinkel","version":"1.4.0","buildNumber":"1400","channel":"stable","architecture":"x86_64"})");
    // Without an update the four optional keys are still written, each as null, so the object has
    // the same shape in both cases. The build number in the payload above is text, hence its
    // quotes.
    EXPECT_EQ(json::write_json(UpdateInfoDto{false, "1.4.0", std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
              R"({"available":false,"currentVersion":"1.4.0","latestVersion":null,"notes":null,"publishedAt":null,"updateId":null})");
    EXPECT_EQ(json::write_json(UpdateInfoDto{true, "1.4.0", "1.5.0", "Fixes", "2025-03-01T00:00:00+00:00", "u-9"}),
              R"({"available":true,"currentVersion":"1.4.0","latestVersion":"1.5.0","notes":"Fixes",)"
              R"("publishedAt":"2025-03-01T00:00:00+00:00","updateId":"u-9"})");
}

} // namespace
} // namespace brinkel::commands
