/*
 * Answers the pull request creation commands. Each one decodes its arguments, gets the use case
 * through a check that admits only the main window, and leaves the work to one use case method.
 * Preparing and retrying answer with a readiness, creating and inspecting with the state of an
 * attempt, and the branch search with a page of branches. A ready answer carries the readiness id
 * that create_pull_request_command takes back.
 */
#include "application/commands/pr_creation_commands.hpp"

#include "application/commands/args/pr_creation_command_args.hpp"
#include "application/commands/payloads/pr_creation_payloads.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/pr_creation_use_case.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

// The calling window is checked after the arguments and before anything else: the tray
// popover never creates anything, whatever it sends.
std::expected<PrCreationUseCase*, CommandFailure> main_window_use_case(CommandCall const& call)
{
    if (call.window_label != "main")
        return std::unexpected(command_error_from_str("URL_NOT_ALLOWED", "허용되지 않은 창입니다", false));
    PrCreationUseCase* use_case = call.context.app_state->pr_creation.get();
    if (use_case == nullptr)
        return std::unexpected(CommandFailure::refusal("the pull request creation use case is not built into this program"));
    return use_case;
}

// Turns the use case's own error type into the CommandFailure that the commands return, so that a
// single TRY can unwrap the call inside it.
template <class T>
std::expected<T, CommandFailure> answered(PrCreationResult<T> result)
{
    if (!result)
        return std::unexpected(commands::pr_creation_command_error(result.error()));
    return std::move(*result);
}

// One overload for each outcome of a preparation. An existing pull request or a blocked target is
// an answer here, not a failure, so the page receives it as ordinary data.
struct ReadinessDtoOf {
    commands::PrCreationReadinessDto operator()(PrCreationReady const& ready) const
    {
        return commands::pr_creation_ready_dto(ready.readiness_id, ready.expires_at, ready.readiness,
                                               ready.ahead_count);
    }
    commands::PrCreationReadinessDto operator()(PrCreationExisting const& existing) const
    {
        return commands::pr_creation_existing_readiness_dto(existing.prs);
    }
    commands::PrCreationReadinessDto operator()(PrCreationBlocked const& blocked) const
    {
        return commands::pr_creation_blocked_readiness_dto(blocked.reason);
    }
};

std::string readiness_json(PrCreationPreparation const& preparation)
{
    return json::write_json(std::visit(ReadinessDtoOf{}, preparation));
}

// Rejected, unknown and not-sent attempts pass through here too: they are states of the attempt,
// and only an error from the use case itself becomes a command failure.
std::string attempt_json(PrCreationAttemptState const& state)
{
    return commands::write_pr_creation_attempt_dto(commands::pr_creation_attempt_dto_from_state(state));
}

} // namespace

CommandOutcome prepare_pr_creation_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<PreparePrCreationArgs>(call.args));
    PrCreationUseCase* use_case = TRY(main_window_use_case(call));
    // args is not const so that its parts can be moved into the target; nothing reads args.target
    // afterwards.
    PrCreationTarget const target{std::move(args.target.scope), std::move(args.target.repo_id),
                                  std::move(args.target.source_ref), std::move(args.target.target_ref)};
    return readiness_json(TRY(answered(use_case->prepare_pr_creation_readiness(target))));
}

CommandOutcome retry_pr_creation_preparation_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<RetryPrCreationArgs>(call.args));
    PrCreationUseCase* use_case = TRY(main_window_use_case(call));
    // Names the earlier attempt instead of a target, and answers in the same form as a first
    // preparation.
    return readiness_json(TRY(answered(use_case->retry_preparation(args.scope, args.attempt_id))));
}

CommandOutcome search_pr_creation_branches_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<SearchPrCreationBranchesArgs>(call.args));
    PrCreationUseCase* use_case = TRY(main_window_use_case(call));
    auto page = TRY(answered(use_case->search_pr_creation_branches(args.scope, args.repo_id, args.search, args.cursor)));
    return json::write_json(commands::pr_creation_branch_list_dto(page.branches, std::move(page.next_cursor)));
}

CommandOutcome create_pull_request_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<CreatePullRequestArgs>(call.args));
    PrCreationUseCase* use_case = TRY(main_window_use_case(call));
    // The branches are not sent again: the readiness id from a ready answer stands for them.
    return attempt_json(TRY(answered(use_case->submit_pr_creation_attempt(
        args.scope, args.input.readiness_id, args.input.title, args.input.description))));
}

CommandOutcome inspect_pr_creation_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<InspectPrCreationArgs>(call.args));
    PrCreationUseCase* use_case = TRY(main_window_use_case(call));
    // A lookup kind other than readiness is read as an attempt id.
    PrCreationLookupBy const by
        = args.lookup.kind == PrCreationLookupKind::readiness ? PrCreationLookupBy::readiness : PrCreationLookupBy::attempt;
    return attempt_json(TRY(answered(use_case->inspect_pr_creation_session(args.scope, by, args.lookup.id))));
}

} // namespace brinkel
