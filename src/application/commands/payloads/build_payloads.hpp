/*
 * Gives the JSON shape of builds, pipelines, timelines and log previews. Domain records are copied
 * into these structs by the mapping functions, and each RecordTraits table then names the members
 * for JSON. Enum members keep their domain types, while instants have already become text. In
 * every table the std::optional members are marked Presence::optional and all others required, so
 * a change to a member's type has to be matched in its table.
 */
#pragma once

// Answers of the pipeline commands and the payload of the `build-status-changed` event.
// Times are RFC 3339 texts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "domain/build.hpp"
#include "domain/build_enums.hpp"
#include "support/json/record.hpp"

namespace brinkel::commands {

// Used on its own, in lists and inside PipelineDto, so a new or renamed key shows up in all three
// places.
struct BuildDto {
    std::uint32_t id = 0;
    std::uint32_t pipeline_id = 0;
    std::string pipeline_name;
    std::string build_number;
    std::string branch;
    BuildRunStatus status = BuildRunStatus::not_started;
    // Separate from the status and empty when the build has no result; the front end must not
    // assume that a value exists.
    std::optional<BuildResult> result;
    std::optional<std::string> started_at;
    std::optional<std::string> finished_at;
    // Computed during mapping from the build's status. It is a snapshot and does not follow later
    // changes of the build.
    bool can_requeue = false;
    std::string web_url;

    bool operator==(BuildDto const&) const = default;
};

struct PipelineDto {
    std::uint32_t id = 0;
    std::string name;
    std::string path;
    PipelineQueueStatus queue_status = PipelineQueueStatus::unknown;
    std::string web_url;
    // Holds a whole BuildDto by value, not an id, so the pipeline answer needs no second lookup.
    std::optional<BuildDto> latest_build;

    bool operator==(PipelineDto const&) const = default;
};

// One entry of a flat timeline, in which parent_id is the only link to another record.
struct TimelineRecordDto {
    std::string id;
    // Empty when the record names no parent.
    std::optional<std::string> parent_id;
    TimelineRecordKind kind = TimelineRecordKind::stage;
    std::string name;
    TimelineRecordState state = TimelineRecordState::pending;
    std::optional<TimelineRecordResult> result;
    // Signed and optional: an absent order is distinct from an order of 0.
    std::optional<std::int32_t> order;
    std::optional<std::string> started_at;
    std::optional<std::string> finished_at;
    // False unless the mapping finds a failed task with a log id. The log id itself is not sent,
    // only this flag.
    bool log_available = false;

    bool operator==(TimelineRecordDto const&) const = default;
};

struct BuildTimelineDto {
    std::uint32_t build_id = 0;
    // Text like the other times, and absent when the timeline has no time of change.
    std::optional<std::string> changed_at;
    std::vector<TimelineRecordDto> records;

    bool operator==(BuildTimelineDto const&) const = default;
};

struct BuildLogPreviewDto {
    std::uint32_t build_id = 0;
    std::string record_id;
    std::vector<std::string> lines;
    // This range and the total come from the domain preview, not from the size of lines, so
    // changing lines means updating them as well.
    std::uint64_t start_line = 0;
    std::uint64_t end_line = 0;
    std::uint64_t total_line_count = 0;
    bool truncated = false;
    bool redacted = false;

    bool operator==(BuildLogPreviewDto const&) const = default;
};

// A run may be queued again once it is completed, whatever its result.
BuildDto build_dto_from_build(Build const& build);
// Takes a span, so a vector or an array can be passed without copying; the results own their data.
std::vector<BuildDto> collect_build_dtos(std::span<Build const> builds);
PipelineDto pipeline_dto_from_pipeline(Pipeline const& pipeline);
std::vector<PipelineDto> collect_pipeline_dtos(std::span<Pipeline const> pipelines);
// Only a failed task with a log offers its log: the preview command reads no other.
TimelineRecordDto timeline_record_dto_from_record(TimelineRecord const& record);
// Applies the log rule above to each record separately; a parent's failure does not affect its
// children.
std::vector<TimelineRecordDto> collect_timeline_record_dtos(std::span<TimelineRecord const> records);
BuildTimelineDto build_timeline_dto_from_timeline(BuildTimeline const& timeline);
BuildLogPreviewDto build_log_preview_dto_from_preview(BuildLogPreview const& preview);

} // namespace brinkel::commands

namespace brinkel::json {

template <>
struct RecordTraits<commands::BuildDto> {
    using R = commands::BuildDto;
    static constexpr std::string_view name = "BuildDto";
    // The keys are camelCase forms of the member names, as in pipeline_id and "pipelineId". The
    // front end depends on the key text, not on the C++ name.
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::pipeline_id>("pipelineId", Presence::required),
        field<&R::pipeline_name>("pipelineName", Presence::required),
        field<&R::build_number>("buildNumber", Presence::required),
        field<&R::branch>("branch", Presence::required),
        field<&R::status>("status", Presence::required),
        field<&R::result>("result", Presence::optional),
        field<&R::started_at>("startedAt", Presence::optional),
        field<&R::finished_at>("finishedAt", Presence::optional),
        field<&R::can_requeue>("canRequeue", Presence::required),
        field<&R::web_url>("webUrl", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PipelineDto> {
    using R = commands::PipelineDto;
    static constexpr std::string_view name = "PipelineDto";
    // The nested build uses its own table above, so its keys are not repeated here.
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::name>("name", Presence::required),
        field<&R::path>("path", Presence::required),
        field<&R::queue_status>("queueStatus", Presence::required),
        field<&R::web_url>("webUrl", Presence::required),
        field<&R::latest_build>("latestBuild", Presence::optional),
    };
};

template <>
struct RecordTraits<commands::TimelineRecordDto> {
    using R = commands::TimelineRecordDto;
    static constexpr std::string_view name = "TimelineRecordDto";
    // Five of the ten members may be absent, matching the five std::optional members of the
    // struct.
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::parent_id>("parentId", Presence::optional),
        field<&R::kind>("kind", Presence::required),
        field<&R::name>("name", Presence::required),
        field<&R::state>("state", Presence::required),
        field<&R::result>("result", Presence::optional),
        field<&R::order>("order", Presence::optional),
        field<&R::started_at>("startedAt", Presence::optional),
        field<&R::finished_at>("finishedAt", Presence::optional),
        field<&R::log_available>("logAvailable", Presence::required),
    };
};

template <>
struct RecordTraits<commands::BuildTimelineDto> {
    using R = commands::BuildTimelineDto;
    static constexpr std::string_view name = "BuildTimelineDto";
    // Only the time of change may be absent; a timeline without entries still has a records list,
    // an empty one.
    static constexpr auto fields = std::tuple{
        field<&R::build_id>("buildId", Presence::required),
        field<&R::changed_at>("changedAt", Presence::optional),
        field<&R::records>("records", Presence::required),
    };
};

template <>
struct RecordTraits<commands::BuildLogPreviewDto> {
    using R = commands::BuildLogPreviewDto;
    static constexpr std::string_view name = "BuildLogPreviewDto";
    // Everything is required, so a preview with no lines still carries its range, total and flags.
    static constexpr auto fields = std::tuple{
        field<&R::build_id>("buildId", Presence::required),
        field<&R::record_id>("recordId", Presence::required),
        field<&R::lines>("lines", Presence::required),
        field<&R::start_line>("startLine", Presence::required),
        field<&R::end_line>("endLine", Presence::required),
        field<&R::total_line_count>("totalLineCount", Presence::required),
        field<&R::truncated>("truncated", Presence::required),
        field<&R::redacted>("redacted", Presence::required),
    };
};

} // namespace brinkel::json
