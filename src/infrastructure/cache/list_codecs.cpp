/*
 * Converts builds and pipelines between domain records and the row form used for stored lists. The
 * list functions pass a per-record converter to the shared row codec; a pipeline's converter calls
 * the build one for its nested latest build. Decoding consumes its rows and moves their strings,
 * while encoding copies from records the caller keeps.
 */
#include "infrastructure/cache/list_codecs.hpp"

#include <utility>

#include "infrastructure/cache/cached_record_codecs.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::cache {

namespace {

// The test is for presence, not for zero: a stored 0 becomes the instant at the epoch, and only a
// missing value stays missing.
std::optional<UtcInstant> instant_of(std::optional<std::int64_t> ms)
{
    if (!ms)
        return std::nullopt;
    return utc_instant_from_epoch_millis(*ms);
}

std::optional<std::int64_t> millis_of(std::optional<UtcInstant> const& instant)
{
    if (!instant)
        return std::nullopt;
    return epoch_millis_from_utc_instant(*instant);
}

} // namespace

Build build_from_rec(BuildRec&& row)
{
    // Filled by position, so the order here must follow the members of Build. Swapping two
    // neighbours of the same type would still compile and mix up the values.
    return Build{row.id,          row.pipeline_id,           std::move(row.pipeline_name),
                 std::move(row.build_number), std::move(row.branch), row.status, row.result,
                 instant_of(row.started_at_ms), instant_of(row.finished_at_ms), std::move(row.web_url)};
}

BuildRec build_rec_from_build(Build const& build)
{
    return BuildRec{build.id,     build.pipeline_id, build.pipeline_name,          build.build_number,
                    build.branch, build.status,      build.result,                 millis_of(build.started_at),
                    millis_of(build.finished_at), build.web_url};
}

Pipeline pipeline_from_rec(PipelineRec&& row)
{
    // The last member starts as none and is filled below only when the row carries a build, so a
    // pipeline that has never run stays without one.
    Pipeline pipeline{row.id, std::move(row.name), std::move(row.project), std::move(row.path), row.queue_status,
                      std::move(row.web_url), std::nullopt};
    if (row.latest_build)
        pipeline.latest_build = build_from_rec(std::move(*row.latest_build));
    return pipeline;
}

PipelineRec pipeline_rec_from_pipeline(Pipeline const& pipeline)
{
    PipelineRec row{pipeline.id, pipeline.name, pipeline.project, pipeline.path, pipeline.queue_status, pipeline.web_url,
                    std::nullopt};
    // The nested build is copied, leaving the caller's pipeline unchanged.
    if (pipeline.latest_build)
        row.latest_build = build_rec_from_build(*pipeline.latest_build);
    return row;
}

std::optional<std::vector<Build>> decode_build_list(std::string_view payload)
{
    return decode_row_list<BuildRec>(payload, build_from_rec);
}

std::optional<std::string> encode_build_list(std::span<Build const> builds)
{
    return encode_row_list<BuildRec>(builds, build_rec_from_build);
}

std::optional<std::vector<Pipeline>> decode_pipeline_list(std::string_view payload)
{
    return decode_row_list<PipelineRec>(payload, pipeline_from_rec);
}

std::optional<std::string> encode_pipeline_list(std::span<Pipeline const> pipelines)
{
    return encode_row_list<PipelineRec>(pipelines, pipeline_rec_from_pipeline);
}

} // namespace brinkel::cache
