#pragma once

// settings.json: the user's preferences, written pretty-printed and read back with the
// lenient rules of its personalization and workspace selection members.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/watch_target_pref.hpp"
#include "infrastructure/cache/personalization_pref.hpp"
#include "support/json/read_error.hpp"
#include "support/json/record.hpp"

namespace brinkel::cache {

struct WorkspaceSelectionPref {
    std::uint8_t schema_version = 1; // read as any 0..255; only 1 is used
    std::string organization_id;
    std::string project_id;

    bool operator==(WorkspaceSelectionPref const&) const = default;
};

// Keyed by the account key, in ascending byte order.
using WorkspaceSelections = std::map<std::string, WorkspaceSelectionPref>;

// A default-constructed Prefs is what a new file holds.
struct Prefs {
    StoredPersonalization personalization;
    bool cache_enabled = true;
    std::optional<std::uint64_t> poll_interval_secs; // none: automatic
    std::vector<WatchTargetPref> watch_targets;
    WorkspaceSelections workspace_selections;

    bool operator==(Prefs const&) const = default;
};

// One workspace selection taken from a value already read; none when it does not read.
std::optional<WorkspaceSelectionPref> read_workspace_selection(nlohmann::json const& value);

// Field reader for the file: the member must be an object, but an entry that does not
// read is dropped alone; of two equal keys the later wins.
struct LenientWorkspaceSelections {
    template <class Source>
    static bool read(Source& source, WorkspaceSelections& out)
    {
        json::ValueMap entries;
        if (!json::ValueReader<json::ValueMap>::read(source, entries))
            return false;
        out.clear();
        for (auto const& [account_key, value] : entries) {
            if (auto selection = read_workspace_selection(value))
                out.emplace(account_key, std::move(*selection));
        }
        return true;
    }
};

// The whole file text: two-space indentation, no final newline.
std::string serialize_prefs(Prefs const& prefs);
std::expected<Prefs, json::ReadError> read_prefs(std::string_view text);

} // namespace brinkel::cache

namespace brinkel::json {

template <>
struct RecordTraits<WatchTargetPref> {
    using R = WatchTargetPref;
    static constexpr std::string_view name = "WatchTargetPref";
    static constexpr auto fields = std::tuple{
        field<&R::pipeline_id>("pipeline_id", Presence::required),
        field<&R::branch_filter>("branch_filter", Presence::optional),
        field<&R::notify_on_success>("notify_on_success", Presence::required),
        field<&R::notify_on_failure>("notify_on_failure", Presence::required),
    };
};

template <>
struct RecordTraits<cache::WorkspaceSelectionPref> {
    using R = cache::WorkspaceSelectionPref;
    static constexpr std::string_view name = "WorkspaceSelectionPref";
    static constexpr auto fields = std::tuple{
        field<&R::schema_version>("schemaVersion", Presence::required),
        field<&R::organization_id>("organizationId", Presence::required),
        field<&R::project_id>("projectId", Presence::required),
    };
};

template <>
struct RecordTraits<cache::Prefs> {
    using R = cache::Prefs;
    static constexpr std::string_view name = "Prefs";
    static constexpr auto fields = std::tuple{
        field<&R::personalization, cache::LenientPersonalization>("personalization", Presence::defaulted),
        field<&R::cache_enabled>("cache_enabled", Presence::required),
        field<&R::poll_interval_secs>("poll_interval_secs", Presence::optional),
        field<&R::watch_targets>("watch_targets", Presence::required),
        field<&R::workspace_selections, cache::LenientWorkspaceSelections>("workspace_selections", Presence::defaulted),
    };
};

} // namespace brinkel::json
