/*
 * Answers the pipeline and build commands and sets what build watching follows. Most commands go
 * through one template that reads the arguments, finds the service, asks it and writes the answer
 * as JSON, so they differ just in argument type, service call and conversion. Deleting a build and
 * setting watch targets have no result to write and answer with the JSON text null. TRY passes a
 * failure on to the caller at once, so later steps do not run after it.
 */
#include "application/commands/pipeline_commands.hpp"

#include <vector>

#include "application/commands/args/common_command_args.hpp"
#include "application/commands/args/pipeline_command_args.hpp"
#include "application/commands/payloads/build_payloads.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/pipeline_service.hpp"
#include "polling/polling_state.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

std::expected<PipelineService*, CommandFailure> pipeline_service(CommandCall const& call)
{
    // Borrowed from the application state, which keeps ownership; callers must not delete it or
    // keep it beyond the command.
    PipelineService* service = call.context.app_state->pipeline.get();
    if (service == nullptr)
        return std::unexpected(CommandFailure::refusal("the pipeline service is not built into this program"));
    return service;
}

// Every pipeline command reads its arguments, asks the service once and writes the answer.
template <class Args, class Ask, class Write>
CommandOutcome ask_pipeline_service(CommandCall const& call, Ask ask, Write write)
{
    // Arguments come before the service lookup, so malformed ones are reported even when there is
    // no pipeline service.
    auto const args = TRY(read_command_args<Args>(call.args));
    PipelineService* service = TRY(pipeline_service(call));
    auto const answer = TRY(ask(*service, args));
    // Reached only with a successful answer, so the write functions need not handle failures.
    return json::write_json(write(answer));
}

} // namespace

CommandOutcome list_pipelines_command(CommandCall const& call)
{
    // The argument type has to be named, as it cannot be deduced from the call; Ask and Write are
    // deduced from the two lambdas.
    return ask_pipeline_service<ProjectArgs>(
        call, [](PipelineService& service, ProjectArgs const& args) { return service.list_pipelines(args.org, args.project); },
        [](auto const& pipelines) { return commands::collect_pipeline_dtos(pipelines); });
}

// Runs of a pipeline are written with the same build records as list_builds_command, so both
// answers change together.
CommandOutcome list_pipeline_runs_command(CommandCall const& call)
{
    return ask_pipeline_service<ListPipelineRunsArgs>(
        call,
        [](PipelineService& service, ListPipelineRunsArgs const& args) {
            return service.list_pipeline_runs(args.org, args.project, args.pipeline_id);
        },
        [](auto const& runs) { return commands::collect_build_dtos(runs); });
}

CommandOutcome list_builds_command(CommandCall const& call)
{
    return ask_pipeline_service<ListBuildsArgs>(
        call,
        [](PipelineService& service, ListBuildsArgs const& args) { return service.list_builds(args.org, args.project, args.branch); },
        [](auto const& builds) { return commands::collect_build_dtos(builds); });
}

CommandOutcome get_build_timeline_command(CommandCall const& call)
{
    return ask_pipeline_service<BuildArgs>(
        call,
        [](PipelineService& service, BuildArgs const& args) { return service.get_build_timeline(args.org, args.project, args.build_id); },
        [](auto const& timeline) { return commands::build_timeline_dto_from_timeline(timeline); });
}

CommandOutcome get_failure_log_preview_command(CommandCall const& call)
{
    // Needs record_id besides the build id, because the preview belongs to one record within the
    // build.
    return ask_pipeline_service<FailureLogPreviewArgs>(
        call,
        [](PipelineService& service, FailureLogPreviewArgs const& args) {
            return service.get_failure_log_preview(args.org, args.project, args.build_id, args.record_id);
        },
        [](auto const& preview) { return commands::build_log_preview_dto_from_preview(preview); });
}

// Answers with the build that the service returns for the request, not with an echo of the given
// id.
CommandOutcome requeue_build_command(CommandCall const& call)
{
    return ask_pipeline_service<BuildArgs>(
        call, [](PipelineService& service, BuildArgs const& args) { return service.requeue_build(args.org, args.project, args.build_id); },
        [](auto const& queued) { return commands::build_dto_from_build(queued); });
}

CommandOutcome delete_build_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<BuildArgs>(call.args));
    PipelineService* service = TRY(pipeline_service(call));
    // Called for its outcome alone: a failure leaves here, and success carries nothing to convert.
    TRY(service->delete_build(args.org, args.project, args.build_id));
    return std::string("null");
}

CommandOutcome set_watch_targets_command(CommandCall const& call)
{
    // Not const, because the texts are moved out of it below.
    auto args = TRY(read_command_args<SetWatchTargetsArgs>(call.args));
    PollingState* polling = call.context.polling_state;
    // Checks registry and scheduler before touching either, so a refused call changes nothing.
    if (polling == nullptr || !polling->registry || !polling->scheduler)
        return std::unexpected(CommandFailure::refusal("build watching has not started"));
    // An absent list leaves the registry as it is, while a present but empty list replaces the
    // targets with none.
    if (args.targets) {
        std::vector<WatchTargetPref> targets;
        targets.reserve(args.targets->size());
        for (auto& target : *args.targets)
            targets.push_back({target.pipeline_id, std::move(target.branch_filter), target.notify_on_success,
                               target.notify_on_failure});
        replace_watch_targets(*polling->registry, std::move(targets));
    }
    // Needs both org and project. With an org alone the target stays empty, the branch is dropped,
    // and the scheduler is still given that empty target.
    std::optional<SchedulerTarget> target;
    if (args.org && args.project)
        target = SchedulerTarget{std::move(*args.org), std::move(*args.project), std::move(args.branch)};
    update_scheduler_targets(*polling->scheduler, std::move(target));
    return std::string("null");
}

} // namespace brinkel
