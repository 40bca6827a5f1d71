/*
 * Answers the pipeline, run and build lists through the shared cache helpers and hands single
 * builds, timelines and logs straight to the inner repository. Each list method gives its helper a
 * key, a fetch from the inner repository and the codec pair of its family, so how old copies are
 * treated is decided by the helper chosen. Requeue and delete write first and then drop the
 * organisation's cached lists.
 */
#include "infrastructure/cache/cached_build_repository.hpp"

#include "infrastructure/cache/cache_invalidation.hpp"
#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/network_first.hpp"
#include "infrastructure/cache/read_through.hpp"

namespace brinkel::cache {

// Neither pointer may be null: the methods dereference them without a check.
CachedBuildRepository::CachedBuildRepository(std::shared_ptr<BuildRepository> inner, std::shared_ptr<CacheManager> cache)
    : inner_(std::move(inner)), cache_(std::move(cache))
{
}

Result<std::vector<Pipeline>> CachedBuildRepository::list_pipelines(std::string_view org, std::string_view project)
{
    return network_first(*cache_, PipelineListFamily::key(org, project), org,
                         [&] { return inner_->list_pipelines(org, project); }, PipelineListFamily::decode,
                         PipelineListFamily::encode);
}

Result<std::vector<Build>> CachedBuildRepository::list_pipeline_runs(
    std::string_view org, std::string_view project, std::uint32_t pipeline_id)
{
    // The same three values make the key and the request. A value added to the request alone would
    // let one pipeline's runs answer for another's.
    return network_first(*cache_, BuildRunsFamily::key(org, project, pipeline_id), org,
                         [&] { return inner_->list_pipeline_runs(org, project, pipeline_id); },
                         BuildRunsFamily::decode, BuildRunsFamily::encode);
}

Result<std::vector<Build>> CachedBuildRepository::list_builds(
    std::string_view org, std::string_view project, std::optional<std::string_view> branch)
{
    // The branch, or its absence, goes into the key as well as the request, so both must change
    // together.
    return read_through(*cache_, BuildListFamily::key(org, project, branch), org,
                        [&] { return inner_->list_builds(org, project, branch); }, BuildListFamily::decode,
                        BuildListFamily::encode);
}

Result<Build> CachedBuildRepository::get_build(std::string_view org, std::string_view project, std::uint32_t build_id)
{
    return inner_->get_build(org, project, build_id);
}

Result<BuildTimeline> CachedBuildRepository::get_build_timeline(
    std::string_view org, std::string_view project, std::uint32_t build_id)
{
    return inner_->get_build_timeline(org, project, build_id);
}

Result<BuildLogPreview> CachedBuildRepository::get_failure_log_preview(std::string_view org, std::string_view project,
    std::uint32_t build_id, std::uint32_t log_id, std::string_view record_id)
{
    return inner_->get_failure_log_preview(org, project, build_id, log_id, record_id);
}

Result<Build> CachedBuildRepository::requeue_build(std::string_view org, std::string_view project, std::uint32_t build_id)
{
    auto queued = inner_->requeue_build(org, project, build_id);
    // An unanswered requeue may have queued a run all the same: the list is read afresh.
    if (queued || queued.error().kind() == AppErrorKind::write_outcome_unknown)
        cache::invalidate_pipeline_cache(*cache_, org);
    return queued;
}

Status CachedBuildRepository::delete_build(std::string_view org, std::string_view project, std::uint32_t build_id)
{
    auto deleted = inner_->delete_build(org, project, build_id);
    // A delete without a clear outcome may have removed the build, so its lists are dropped as
    // after a success. With a definite failure the cached lists stay.
    if (deleted || deleted.error().kind() == AppErrorKind::write_outcome_unknown)
        cache::invalidate_pipeline_cache(*cache_, org);
    return deleted;
}

Status CachedBuildRepository::invalidate_pipeline_cache(std::string_view org)
{
    // The qualifier is needed: inside the class the bare name finds this member, which takes only
    // the organisation, and hides the free function.
    cache::invalidate_pipeline_cache(*cache_, org);
    return inner_->invalidate_pipeline_cache(org);
}

} // namespace brinkel::cache
