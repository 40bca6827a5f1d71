#pragma once

// From the service's build, pipeline and timeline entries to the domain records. None of
// these fails: unknown words take their defaults, unreadable times are absent.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "domain/build.hpp"
#include "infrastructure/ado/build_records.hpp"

namespace brinkel::ado {

inline constexpr std::string_view build_mapper_target = "brinkel_lib::infrastructure::ado::build_repo::mapper";

// The organisation and project arrive percent-encoded; they only make the fallback address.
Build build_from_entry(BuildEntry const& entry, std::string_view encoded_org, std::string_view encoded_project);

BuildTimeline build_timeline_from_response(TimelineResponse const& response, std::uint32_t build_id);

// The ids of the entries that may become records: an id, a name that is not blank and a
// type of Stage, Job or Task.
std::unordered_set<std::string_view> index_timeline_records_by_kind(std::span<TimelineEntry const> entries);

// Later entries with the same id win. Views into `entries`.
using TimelineEntriesById = std::unordered_map<std::string_view, TimelineEntry const*>;

std::optional<TimelineRecord> timeline_record_from_entry(TimelineEntry const& entry,
                                                         std::unordered_set<std::string_view> const& kept_ids,
                                                         TimelineEntriesById const& entries_by_id);

// Absent for a text that is not an RFC 3339 date-time with an offset.
std::optional<UtcInstant> service_time(std::optional<std::string> const& text);

} // namespace brinkel::ado
