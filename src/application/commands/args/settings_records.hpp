#pragma once

// Argument records of the commands that change the user's preferences. The personalization
// is read strictly here, unlike the lenient copy in settings.json: an unknown key or word
// is the caller's mistake.

#include <cstdint>
#include <optional>
#include <string>

#include "domain/preference_enums.hpp"
#include "support/json/record.hpp"

namespace brinkel {

// Every field defaults to its first word (and 12 px), so `{}` is the default look.
struct PersonalizationPreference {
    LocalePreference locale = LocalePreference::system;
    ThemePreference theme = ThemePreference::system;
    EditorFontPreference editor_font = EditorFontPreference::system_mono;
    std::uint8_t editor_font_size_px = 12; // any byte here; the command checks the allowed sizes
    EditorLineHeight editor_line_height = EditorLineHeight::normal;

    bool operator==(PersonalizationPreference const&) const = default;
};

struct WorkspaceSelectionInput {
    std::string organization_id;
    std::string project_id;

    bool operator==(WorkspaceSelectionInput const&) const = default;
};

// One watched pipeline; the front end sends a null branch filter for a new watch.
struct WatchTargetDto {
    std::uint32_t pipeline_id = 0;
    std::optional<std::string> branch_filter;
    bool notify_on_success = false;
    bool notify_on_failure = false;

    bool operator==(WatchTargetDto const&) const = default;
};

} // namespace brinkel

namespace brinkel::json {

template <>
struct RecordTraits<PersonalizationPreference> {
    using R = PersonalizationPreference;
    static constexpr std::string_view name = "PersonalizationPreference";
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&R::locale>("locale", Presence::defaulted),
        field<&R::theme>("theme", Presence::defaulted),
        field<&R::editor_font>("editorFont", Presence::defaulted),
        field<&R::editor_font_size_px>("editorFontSizePx", Presence::defaulted),
        field<&R::editor_line_height>("editorLineHeight", Presence::defaulted),
    };
};

template <>
struct RecordTraits<WorkspaceSelectionInput> {
    using R = WorkspaceSelectionInput;
    static constexpr std::string_view name = "WorkspaceSelectionInput";
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&R::organization_id>("organizationId", Presence::required),
        field<&R::project_id>("projectId", Presence::required),
    };
};

template <>
struct RecordTraits<WatchTargetDto> {
    using R = WatchTargetDto;
    static constexpr std::string_view name = "WatchTargetDto";
    static constexpr auto fields = std::tuple{
        field<&R::pipeline_id>("pipelineId", Presence::required),
        field<&R::branch_filter>("branchFilter", Presence::optional),
        field<&R::notify_on_success>("notifyOnSuccess", Presence::required),
        field<&R::notify_on_failure>("notifyOnFailure", Presence::required),
    };
};

} // namespace brinkel::json
