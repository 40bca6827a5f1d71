/*
 * Turns service entries into domain builds and timelines, replacing or leaving out what is missing
 * instead of failing. A timeline takes several passes: index the entries by id, collect the ids
 * worth keeping, map each entry while hooking it to its nearest kept ancestor, then sort. The two
 * indexes hold views and pointers into the response, so its records must stay alive and unchanged
 * until the mapping is done.
 */
#include "infrastructure/ado/builds/build_mapping.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "domain/white_space.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "support/diagnostics.hpp"
#include "support/rfc3339.hpp"

namespace brinkel::ado {

namespace {

constexpr std::string_view heads_prefix = "refs/heads/";
// A climb looks at no more than 64 ancestors, then gives up and leaves the record without a
// parent.
constexpr std::size_t parent_walk_limit = 64;

// "refs/heads/feature/a" becomes "feature/a", "refs/tags/v1" stays whole, and an absent branch
// becomes an empty text.
std::string branch_without_heads_prefix(std::optional<std::string> const& source_branch)
{
    if (!source_branch)
        return {};
    std::string_view branch = *source_branch;
    if (branch.starts_with(heads_prefix))
        branch.remove_prefix(heads_prefix.size());
    return std::string(branch);
}

// Climbs from parent to parent until it meets a kept id. If a task's parent is of a dropped type
// and that entry's parent is a kept job, the task gets the job's id, so the tree stays joined.
std::optional<std::string> nearest_kept_ancestor(TimelineEntry const& entry,
                                                 std::unordered_set<std::string_view> const& kept_ids,
                                                 TimelineEntriesById const& entries_by_id)
{
    std::unordered_set<std::string_view> visited;
    std::optional<std::string_view> current;
    if (entry.parent_id)
        current = *entry.parent_id;
    for (std::size_t steps = 0;; ++steps) {
        if (steps == parent_walk_limit) {
            diag_debug(build_mapper_target, "Timeline 부모 체인이 깊이 제한을 초과해 root로 처리합니다",
                       {{"record_id", entry.id}});
            return std::nullopt;
        }
        if (!current)
            return std::nullopt;
        // Kept ids end the climb at once, so a repeated id means a loop among dropped entries; the
        // record then becomes a root.
        if (!visited.insert(*current).second)
            return std::nullopt;
        if (kept_ids.contains(*current))
            return std::string(*current);
        auto const found = entries_by_id.find(*current);
        // Cleared before the lookup is used, so that an unknown id or an entry without a parent
        // ends the climb in the next round.
        current.reset();
        if (found != entries_by_id.end() && found->second->parent_id)
            current = *found->second->parent_id;
    }
}

// Absent orders go last; then absent start times first; then name and id by bytes.
bool timeline_order_less(TimelineRecord const& left, TimelineRecord const& right)
{
    // An explicit order of this greatest value ties with an absent one, and the next keys decide.
    constexpr std::int32_t unordered = std::numeric_limits<std::int32_t>::max();
    auto const left_order = left.order.value_or(unordered);
    auto const right_order = right.order.value_or(unordered);
    if (left_order != right_order)
        return left_order < right_order;
    if (left.started_at != right.started_at)
        return left.started_at < right.started_at; // an empty optional sorts first
    if (left.name != right.name)
        return left.name < right.name;
    return left.id < right.id;
}

} // namespace

// A parse failure is swallowed on purpose of the return type: the caller sees the same empty value
// as for an absent text.
std::optional<UtcInstant> service_time(std::optional<std::string> const& text)
{
    if (!text)
        return std::nullopt;
    auto parsed = parse_rfc3339(*text);
    if (!parsed)
        return std::nullopt;
    return *parsed;
}

Build build_from_entry(BuildEntry const& entry, std::string_view encoded_org, std::string_view encoded_project)
{
    Build build;
    build.id = entry.id;
    build.build_number = entry.build_number;
    if (entry.definition) {
        build.pipeline_id = entry.definition->id;
        build.pipeline_name = entry.definition->name;
    }
    // Covers both a missing definition and one with an empty name, so the name is never left
    // empty.
    if (build.pipeline_name.empty())
        build.pipeline_name = fmt::format("파이프라인 #{}", entry.id);
    // The service's own link wins. The fallback uses the scope as given, which must already be
    // percent-encoded because nothing here encodes it.
    if (entry.links && entry.links->web && entry.links->web->href)
        build.web_url = *entry.links->web->href;
    else
        build.web_url = fmt::format("{}{}/{}/_build/results?buildId={}", http::service_endpoints().organization_base,
                                    encoded_org, encoded_project, entry.id);
    build.branch = branch_without_heads_prefix(entry.source_branch);
    // Absent words go in as empty ones, so the word mappings need no case for a missing value.
    build.status = build_run_status_from_service(entry.status.value_or(""));
    build.result = build_result_from_service(entry.result.value_or(""));
    build.started_at = service_time(entry.start_time);
    build.finished_at = service_time(entry.finish_time);
    return build;
}

// The returned views point into the ids of the entries, which must outlive the set. Entries that
// share an id leave one element.
std::unordered_set<std::string_view> index_timeline_records_by_kind(std::span<TimelineEntry const> entries)
{
    std::unordered_set<std::string_view> kept;
    kept.reserve(entries.size());
    for (auto const& entry : entries) {
        if (!entry.id.empty() && !is_blank(entry.name) && timeline_record_kind_from_service(entry.type))
            kept.insert(entry.id);
    }
    return kept;
}

std::optional<TimelineRecord> timeline_record_from_entry(TimelineEntry const& entry,
                                                         std::unordered_set<std::string_view> const& kept_ids,
                                                         TimelineEntriesById const& entries_by_id)
{
    // The type is tested again although the id is kept: with a duplicated id, another entry may be
    // the one that earned its place.
    auto const kind = timeline_record_kind_from_service(entry.type);
    if (!kind || !kept_ids.contains(entry.id))
        return std::nullopt;
    TimelineRecord record;
    record.id = entry.id;
    record.kind = *kind;
    record.name = std::string(trim_white_space(entry.name));
    record.parent_id = nearest_kept_ancestor(entry, kept_ids, entries_by_id);

    auto const state = timeline_record_state_from_service(entry.state);
    record.state = state.state;
    // An absent state is pending without a word; only an unknown one is worth an event.
    if (!state.recognised && entry.state)
        diag_debug(build_mapper_target, "알 수 없는 Timeline state를 pending으로 처리합니다",
                   {{"value", entry.state.value_or("")}});
    auto const result = timeline_record_result_from_service(entry.result);
    record.result = result.result;
    // An absent or empty result is ordinary for a step, so only an unknown word is logged.
    if (!result.recognised && entry.result && !entry.result->empty())
        diag_debug(build_mapper_target, "알 수 없는 Timeline result를 무시합니다", {{"value", entry.result.value_or("")}});

    record.started_at = service_time(entry.start_time);
    record.finished_at = service_time(entry.finish_time);
    record.order = entry.order;
    if (entry.log)
        record.log_id = entry.log->id;
    return record;
}

BuildTimeline build_timeline_from_response(TimelineResponse const& response, std::uint32_t build_id)
{
    TimelineEntriesById by_id;
    by_id.reserve(response.records.size());
    for (auto const& entry : response.records) {
        // Entries without an id would all fall under one empty key, so they stay out.
        if (!entry.id.empty())
            by_id.insert_or_assign(std::string_view(entry.id), &entry);
    }
    // Both indexes have to be complete before the first entry is mapped, since a parent can come
    // later in the list than its child.
    auto const kept = index_timeline_records_by_kind(response.records);

    BuildTimeline timeline;
    timeline.build_id = build_id;
    timeline.changed_at = service_time(response.last_changed_on);
    for (auto const& entry : response.records) {
        if (auto record = timeline_record_from_entry(entry, kept, by_id))
            timeline.records.push_back(std::move(*record));
    }
    // Stable, so records equal in order, start, name and id keep the order in which the service
    // sent them.
    std::stable_sort(timeline.records.begin(), timeline.records.end(), timeline_order_less);
    return timeline;
}

} // namespace brinkel::ado
