/*
 * Checks the arguments of pipeline commands and passes them to the build repository, whose errors
 * mostly travel back unchanged through TRY. Zero ids are refused before a repository call.
 * Previewing a failure log and deleting a run go further: both read the run first and refuse it
 * unless its state allows the operation.
 */
#include "application/usecase/pipeline_service.hpp"

#include "domain/white_space.hpp"

namespace brinkel {

namespace {

// Compared with the trimmed id's size in bytes, not characters; exactly 128 still passes.
constexpr std::size_t longest_record_id_bytes = 128;

Status require_workspace(std::string_view org, std::string_view project)
{
    if (is_blank(org) || is_blank(project))
        return std::unexpected(AppError::ado_not_found("Organization/Project"));
    return {};
}

// One error for a bad id, a run that did not fail and a record without a log, so callers cannot
// tell these apart.
AppError not_available() { return AppError(AppErrorKind::build_log_not_available); }

// The result points into `timeline`, which must outlive it; null when no record meets all three
// conditions.
TimelineRecord const* failed_task(BuildTimeline const& timeline, std::string_view record_id)
{
    for (auto const& record : timeline.records) {
        if (record.id == record_id && record.kind == TimelineRecordKind::task &&
            record.result == TimelineRecordResult::failed)
            return &record;
    }
    return nullptr;
}

} // namespace

Result<std::vector<Pipeline>> PipelineService::list_pipelines(std::string_view org, std::string_view project)
{
    TRY(require_workspace(org, project));
    return repository_->list_pipelines(org, project);
}

Result<std::vector<Build>> PipelineService::list_pipeline_runs(
    std::string_view org, std::string_view project, std::uint32_t pipeline_id)
{
    TRY(require_workspace(org, project));
    if (pipeline_id == 0)
        return std::unexpected(AppError::ado_not_found("Pipeline"));
    return repository_->list_pipeline_runs(org, project, pipeline_id);
}

Result<std::vector<Build>> PipelineService::list_builds(
    std::string_view org, std::string_view project, std::optional<std::string> const& branch)
{
    // An absent branch stays nullopt, so the repository can tell it from an empty name.
    std::optional<std::string_view> wanted;
    if (branch)
        wanted = *branch;
    return repository_->list_builds(org, project, wanted);
}

Result<BuildTimeline> PipelineService::get_build_timeline(
    std::string_view org, std::string_view project, std::uint32_t build_id)
{
    TRY(require_workspace(org, project));
    if (build_id == 0)
        return std::unexpected(AppError::ado_not_found("Build"));
    return repository_->get_build_timeline(org, project, build_id);
}

Result<BuildLogPreview> PipelineService::get_failure_log_preview(
    std::string_view org, std::string_view project, std::uint32_t build_id, std::string_view record_id)
{
    TRY(require_workspace(org, project));
    std::string_view const trimmed = trim_white_space(record_id);
    if (build_id == 0 || trimmed.empty() || trimmed.size() > longest_record_id_bytes)
        return std::unexpected(not_available());

    // Taken after the argument checks, so malformed requests never wait. It is held until the log
    // has been read; a second preview blocks here instead of being refused.
    std::lock_guard preview(preview_lock_);
    auto const build = TRY(repository_->get_build(org, project, build_id));
    if (build.status != BuildRunStatus::completed || build.result != BuildResult::failed)
        return std::unexpected(not_available());
    auto const timeline = TRY(repository_->get_build_timeline(org, project, build_id));
    if (timeline.build_id != build_id)
        return std::unexpected(not_available());
    TimelineRecord const* task = failed_task(timeline, trimmed);
    // The log id comes from the timeline just read, not from the caller, which ties the log to a
    // failed task of this run.
    if (task == nullptr || !task->log_id || *task->log_id == 0)
        return std::unexpected(not_available());
    return repository_->get_failure_log_preview(org, project, build_id, *task->log_id, trimmed);
}

Result<Build> PipelineService::requeue_build(std::string_view org, std::string_view project, std::uint32_t build_id)
{
    TRY(require_workspace(org, project));
    if (build_id == 0)
        return std::unexpected(AppError(AppErrorKind::pipeline_requeue_rejected));
    return repository_->requeue_build(org, project, build_id);
}

Status PipelineService::delete_build(std::string_view org, std::string_view project, std::uint32_t build_id)
{
    TRY(require_workspace(org, project));
    if (build_id == 0)
        return std::unexpected(AppError(AppErrorKind::pipeline_delete_not_found));
    // Errors of this read are reworded as deletion errors where one fits: forbidden and not found.
    // Others pass unchanged, as do those of the delete call below.
    auto build = repository_->get_build(org, project, build_id);
    if (!build) {
        switch (build.error().kind()) {
        case AppErrorKind::ado_forbidden: return std::unexpected(AppError(AppErrorKind::pipeline_delete_forbidden));
        case AppErrorKind::ado_not_found: return std::unexpected(AppError(AppErrorKind::pipeline_delete_not_found));
        default: return std::unexpected(std::move(build.error()));
        }
    }
    if (build->status != BuildRunStatus::completed)
        return std::unexpected(AppError(AppErrorKind::pipeline_delete_conflict));
    return repository_->delete_build(org, project, build_id);
}

} // namespace brinkel
