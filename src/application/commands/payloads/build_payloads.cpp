/*
 * Turns builds, pipelines, timelines and log previews from the domain into DTOs for the front end.
 * Most members are plain copies; the work lies in formatting instants as text and in deriving two
 * flags, can_requeue and log_available. The single-record mappers are reused by the list functions
 * and by the enclosing records, so a build looks the same alone, in a list or inside its pipeline.
 */
#include "application/commands/payloads/build_payloads.hpp"
#include "application/commands/payloads/map_each.hpp"

#include "support/rfc3339.hpp"

namespace brinkel::commands {

namespace {

// Keeps an absent time absent, so a build that has not finished has no finished_at rather than an
// empty text.
std::optional<std::string> time_text(std::optional<UtcInstant> const& instant)
{
    if (!instant)
        return std::nullopt;
    return format_rfc3339_utc(*instant);
}

} // namespace

BuildDto build_dto_from_build(Build const& build)
{
    return {
        .id = build.id,
        .pipeline_id = build.pipeline_id,
        .pipeline_name = build.pipeline_name,
        .build_number = build.build_number,
        .branch = build.branch,
        .status = build.status,
        .result = build.result,
        .started_at = time_text(build.started_at),
        .finished_at = time_text(build.finished_at),
        .can_requeue = can_requeue(build.status),
        .web_url = build.web_url,
    };
}

std::vector<BuildDto> collect_build_dtos(std::span<Build const> builds)
{
    return map_each<BuildDto>(builds, &build_dto_from_build);
}

PipelineDto pipeline_dto_from_pipeline(Pipeline const& pipeline)
{
    // A pipeline without a build leaves this empty; otherwise the ordinary build mapping fills it,
    // so the derived flag and the formatted times are included.
    std::optional<BuildDto> latest_build;
    if (pipeline.latest_build)
        latest_build = build_dto_from_build(*pipeline.latest_build);
    return {
        .id = pipeline.id,
        .name = pipeline.name,
        .path = pipeline.path,
        .queue_status = pipeline.queue_status,
        .web_url = pipeline.web_url,
        .latest_build = std::move(latest_build),
    };
}

std::vector<PipelineDto> collect_pipeline_dtos(std::span<Pipeline const> pipelines)
{
    return map_each<PipelineDto>(pipelines, &pipeline_dto_from_pipeline);
}

TimelineRecordDto timeline_record_dto_from_record(TimelineRecord const& record)
{
    // All three conditions must hold: a failed stage with a log gives false, and so does a failed
    // task without a log id. The result is optional, and an empty one compares unequal to failed,
    // so a record still running gives false too.
    bool const log_available = record.kind == TimelineRecordKind::task
        && record.result == TimelineRecordResult::failed && record.log_id.has_value();
    return {
        .id = record.id,
        .parent_id = record.parent_id,
        .kind = record.kind,
        .name = record.name,
        .state = record.state,
        .result = record.result,
        .order = record.order,
        .started_at = time_text(record.started_at),
        .finished_at = time_text(record.finished_at),
        .log_available = log_available,
    };
}

std::vector<TimelineRecordDto> collect_timeline_record_dtos(std::span<TimelineRecord const> records)
{
    return map_each<TimelineRecordDto>(records, &timeline_record_dto_from_record);
}

BuildTimelineDto build_timeline_dto_from_timeline(BuildTimeline const& timeline)
{
    return {
        .build_id = timeline.build_id,
        .changed_at = time_text(timeline.changed_at),
        .records = collect_timeline_record_dtos(timeline.records),
    };
}

BuildLogPreviewDto build_log_preview_dto_from_preview(BuildLogPreview const& preview)
{
    // Line numbers and flags are taken over as they are, with nothing recomputed from the copied
    // lines.
    return {
        .build_id = preview.build_id,
        .record_id = preview.record_id,
        .lines = preview.lines,
        .start_line = preview.start_line,
        .end_line = preview.end_line,
        .total_line_count = preview.total_line_count,
        .truncated = preview.truncated,
        .redacted = preview.redacted,
    };
}

} // namespace brinkel::commands
