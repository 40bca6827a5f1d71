/*
 * Declares the records that the settings view reads, and the payload of update progress, each with
 * its JSON keys. SettingsDto gathers the personalization and the cache state as nested records, so
 * their RecordTraits also shape the settings answer. The personalization is built from the
 * domain's preference by personalization_dto_from_preference; the others are plain data here.
 * Optional members keep a missing value apart from zero or an empty text.
 */
#pragma once

// Answers of the settings view: the settings, the cache state, the application's identity
// and an update check; the personalization is also the `personalization-changed` payload.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "application/commands/args/settings_records.hpp"
#include "domain/preference_enums.hpp"
#include "support/json/record.hpp"

namespace brinkel::commands {

// Holds both the choice and its outcome: locale may be the system setting, while effective_locale
// names a concrete language. The member order matters, because personalization_dto_from_preference
// fills the struct by position.
struct PersonalizationDto {
    LocalePreference locale = LocalePreference::system;
    ThemePreference theme = ThemePreference::system;
    EditorFontPreference editor_font = EditorFontPreference::system_mono;
    // An 8-bit number, so nothing above 255 fits; this type sets no narrower range.
    std::uint8_t editor_font_size_px = 12;
    EditorLineHeight editor_line_height = EditorLineHeight::normal;
    std::string effective_locale; // the language shown: "ko" or "en"

    bool operator==(PersonalizationDto const&) const = default;
};

// effective_locale is taken by value and moved into the result, so a caller that no longer needs
// its string can move it in and avoid a copy.
PersonalizationDto personalization_dto_from_preference(
    PersonalizationPreference const& preference, std::string effective_locale);

// Three flags and not one state. A cache that is switched on but degraded has enabled false and
// degraded true, so enabled being false does not by itself mean that the user switched it off.
struct CacheStatusDto {
    bool enabled = false; // switched on and not degraded
    bool stale = false;
    bool degraded = false;

    bool operator==(CacheStatusDto const&) const = default;
};

struct SettingsDto {
    PersonalizationDto personalization;
    CacheStatusDto cache;
    // In seconds. None is not the same as 0: a reader must test for a value before using the
    // number.
    std::optional<std::uint64_t> poll_interval_secs; // none: automatic
    std::vector<WatchTargetDto> watch_targets;

    bool operator==(SettingsDto const&) const = default;
};

struct AppInfoDto {
    std::string name;
    std::string version;
    std::string build_number;
    std::string channel;
    std::string architecture;

    bool operator==(AppInfoDto const&) const = default;
};

// The four optional texts are none by default, and nothing in the type ties them to `available`,
// so a reader has to check each one before using it.
struct UpdateInfoDto {
    bool available = false;
    std::string current_version;
    std::optional<std::string> latest_version;
    std::optional<std::string> notes;
    std::optional<std::string> published_at;
    // An optional here but a plain string in UpdateProgressDto, where progress always names its
    // update.
    std::optional<std::string> update_id; // what the install command takes

    bool operator==(UpdateInfoDto const&) const = default;
};

// The payload of `update-progress`.
struct UpdateProgressDto {
    std::string update_id;
    // Free text as far as the type goes: a misspelt phase would compile, unlike a wrong enum
    // value.
    std::string phase; // "downloading", "installing" or "failed"
    std::uint64_t downloaded_bytes = 0;
    // A share of the download can be worked out only when this is set: 50 of 200 bytes is a
    // quarter, while 50 bytes with no total gives no share.
    std::optional<std::uint64_t> total_bytes;
    // Separate from phase, so setting one does not set the other; whoever fills the record must
    // keep the two in step.
    std::optional<std::string> error_code;

    bool operator==(UpdateProgressDto const&) const = default;
};

} // namespace brinkel::commands

namespace brinkel::json {

// Used for the `personalization-changed` payload and inside SettingsDto alike, so a key changed
// here changes both.
template <>
struct RecordTraits<commands::PersonalizationDto> {
    using R = commands::PersonalizationDto;
    static constexpr std::string_view name = "PersonalizationDto";
    static constexpr auto fields = std::tuple{
        field<&R::locale>("locale", Presence::required),
        field<&R::theme>("theme", Presence::required),
        field<&R::editor_font>("editorFont", Presence::required),
        field<&R::editor_font_size_px>("editorFontSizePx", Presence::required),
        field<&R::editor_line_height>("editorLineHeight", Presence::required),
        field<&R::effective_locale>("effectiveLocale", Presence::required),
    };
};

template <>
struct RecordTraits<commands::CacheStatusDto> {
    using R = commands::CacheStatusDto;
    static constexpr std::string_view name = "CacheStatusDto";
    static constexpr auto fields = std::tuple{
        field<&R::enabled>("enabled", Presence::required),
        field<&R::stale>("stale", Presence::required),
        field<&R::degraded>("degraded", Presence::required),
    };
};

// The only optional key is pollIntervalSecs; watchTargets is required, and an empty vector stands
// for no targets.
template <>
struct RecordTraits<commands::SettingsDto> {
    using R = commands::SettingsDto;
    static constexpr std::string_view name = "SettingsDto";
    static constexpr auto fields = std::tuple{
        field<&R::personalization>("personalization", Presence::required),
        field<&R::cache>("cache", Presence::required),
        field<&R::poll_interval_secs>("pollIntervalSecs", Presence::optional),
        field<&R::watch_targets>("watchTargets", Presence::required),
    };
};

template <>
struct RecordTraits<commands::AppInfoDto> {
    using R = commands::AppInfoDto;
    static constexpr std::string_view name = "AppInfoDto";
    static constexpr auto fields = std::tuple{
        field<&R::name>("name", Presence::required),
        field<&R::version>("version", Presence::required),
        field<&R::build_number>("buildNumber", Presence::required),
        field<&R::channel>("channel", Presence::required),
        field<&R::architecture>("architecture", Presence::required),
    };
};

template <>
struct RecordTraits<commands::UpdateInfoDto> {
    using R = commands::UpdateInfoDto;
    static constexpr std::string_view name = "UpdateInfoDto";
    static constexpr auto fields = std::tuple{
        field<&R::available>("available", Presence::required),
        field<&R::current_version>("currentVersion", Presence::required),
        field<&R::latest_version>("latestVersion", Presence::optional),
        field<&R::notes>("notes", Presence::optional),
        field<&R::published_at>("publishedAt", Presence::optional),
        field<&R::update_id>("updateId", Presence::optional),
    };
};

// updateId, phase and downloadedBytes are required in each phase, so a failed update still reports
// the bytes counted so far, or the default 0.
template <>
struct RecordTraits<commands::UpdateProgressDto> {
    using R = commands::UpdateProgressDto;
    static constexpr std::string_view name = "UpdateProgressDto";
    static constexpr auto fields = std::tuple{
        field<&R::update_id>("updateId", Presence::required),
        field<&R::phase>("phase", Presence::required),
        field<&R::downloaded_bytes>("downloadedBytes", Presence::required),
        field<&R::total_bytes>("totalBytes", Presence::optional),
        field<&R::error_code>("errorCode", Presence::optional),
    };
};

} // namespace brinkel::json
