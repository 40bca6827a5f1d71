/*
 * Answers the commands for reading, discussing, voting on and completing one pull request, and for
 * tracking which files have been viewed. Each command follows one path: decode the arguments,
 * fetch the service, call one method on it and write the outcome as JSON. Review progress goes to
 * a service of its own; the remaining commands share PrReviewService. Front end votes and merge
 * strategies are translated by position in a table, so the tables must keep the order of the DTO
 * enums. No state is kept here between calls.
 */
#include "application/commands/pr_review_commands.hpp"

#include <array>
#include <vector>

#include "application/commands/args/pull_request_command_args.hpp"
#include "application/commands/payloads/map_each.hpp"
#include "application/commands/payloads/pr_completion_mappings.hpp"
#include "application/commands/payloads/pr_mappings.hpp"
#include "application/commands/payloads/pr_thread_mappings.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/pr_review_service.hpp"
#include "application/usecase/review_progress_service.hpp"
#include "support/json/writer.hpp"
#include "support/rfc3339.hpp"

namespace brinkel {

namespace {

// The app state holds both services by shared_ptr, and one template serves them because Service is
// deduced from the member passed in. The raw pointer returned does not share ownership, so it is
// good only while something else still holds the service.
template <class Service>
std::expected<Service*, CommandFailure> service_of(std::shared_ptr<Service> const& service)
{
    if (service == nullptr)
        return std::unexpected(CommandFailure::refusal("the pull request review service is not built into this program"));
    return service.get();
}

std::expected<PrReviewService*, CommandFailure> review_service(CommandCall const& call)
{
    return service_of(call.context.app_state->pr_review);
}

std::expected<ReviewProgressService*, CommandFailure> progress_service(CommandCall const& call)
{
    return service_of(call.context.app_state->review_progress);
}

// By position in VoteDto; the front end has no word for withdrawing a vote.
constexpr std::array<ReviewerVote, 4> reviewer_vote_of_dto{
    ReviewerVote::approved, ReviewerVote::approved_with_suggestions, ReviewerVote::waiting_for_author,
    ReviewerVote::rejected};

// By position in MergeStrategyDto.
constexpr std::array<MergeStrategy, 4> merge_strategy_of_dto{
    MergeStrategy::no_fast_forward, MergeStrategy::squash, MergeStrategy::rebase, MergeStrategy::rebase_merge};

// The merge strategy's number is its index in the table: 1 gives squash, 3 gives rebase_merge. A
// value beyond 3 makes at() throw std::out_of_range instead of reading past the array.
CompletionOptions completion_options_from(CompletePullRequestDto const& options)
{
    return CompletionOptions{options.expected_source_commit_id,
                             merge_strategy_of_dto.at(static_cast<std::size_t>(options.merge_strategy)),
                             options.delete_source_branch, options.transition_work_items};
}

// Serves both the plain and the fresh read, so the two answers have the same form.
std::string detail_json(SignedInPullRequest const& read)
{
    return json::write_json(commands::pr_detail_from_record(read.pull_request, read.user_id));
}

// Reading and setting progress both answer through here, so a set also returns the record with its
// persisted flag. The argument is taken by value to let the path list be moved out.
std::string review_progress_json(ReviewProgress progress)
{
    return json::write_json(
        commands::ReviewProgressDto{progress.iteration_id, std::move(progress.viewed_paths), progress.persisted});
}

// A command without a result answers JSON null.
constexpr std::string_view json_null = "null";

} // namespace

CommandOutcome get_pull_request_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<PullRequestArgs>(call.args));
    PrReviewService* service = TRY(review_service(call));
    return detail_json(TRY(service->get_pull_request(args.org, args.repo_id, args.pr_id)));
}

CommandOutcome get_pull_request_fresh_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<PullRequestArgs>(call.args));
    PrReviewService* service = TRY(review_service(call));
    return detail_json(TRY(service->get_pull_request_fresh(args.org, args.repo_id, args.pr_id)));
}

CommandOutcome get_pull_request_files_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<PullRequestArgs>(call.args));
    PrReviewService* service = TRY(review_service(call));
    auto const files = TRY(service->list_changed_files(args.org, args.repo_id, args.pr_id));
    return json::write_json(commands::changed_files_dto_from_set(files));
}

CommandOutcome get_pull_request_diff_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<PullRequestDiffArgs>(call.args));
    PrReviewService* service = TRY(review_service(call));
    auto const diff = TRY(service->get_file_diff(args.org, args.repo_id, args.pr_id, args.path));
    // The path is moved only now, after the service call has used it; this is why args is not
    // const.
    return json::write_json(commands::file_diff_dto_from_diff(std::move(args.path), diff));
}

CommandOutcome list_pr_threads_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<PullRequestArgs>(call.args));
    PrReviewService* service = TRY(review_service(call));
    auto const listing = TRY(service->list_threads(args.org, args.repo_id, args.pr_id));
    // fetched_at belongs to the listing, so the page gets the time the service gives rather than
    // the time of this answer.
    return json::write_json(commands::PrThreadListDto{
        commands::map_each<commands::PrThreadDto, PrThread>(listing.threads, commands::pr_thread_dto_from_thread), format_rfc3339_utc(listing.fetched_at)});
}

CommandOutcome comment_pull_request_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<CommentPullRequestArgs>(call.args));
    PrReviewService* service = TRY(review_service(call));
    // Only success or failure counts here: TRY returns the failure, and success has no value to
    // map.
    TRY(service->comment_pull_request(args.org, args.repo_id, args.pr_id, args.content));
    return std::string(json_null);
}

CommandOutcome reply_pr_thread_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<ReplyPrThreadArgs>(call.args));
    PrReviewService* service = TRY(review_service(call));
    // A reply names both the thread and the parent comment it belongs under.
    TRY(service->reply_pr_thread(args.org, args.repo_id, args.pr_id, args.thread_id, args.parent_comment_id,
                                 args.content));
    return std::string(json_null);
}

CommandOutcome vote_pull_request_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<VotePullRequestArgs>(call.args));
    // VoteDto works as an index here: 0 gives approved and 2 gives waiting_for_author, and at()
    // throws for a value beyond 3.
    ReviewerVote const vote = reviewer_vote_of_dto.at(static_cast<std::size_t>(args.vote));
    PrReviewService* service = TRY(review_service(call));
    auto const applied = TRY(service->vote_pull_request(args.org, args.repo_id, args.pr_id, vote));
    // Reports the vote the service says was applied, not the one requested.
    return json::write_json(commands::VoteResultDto{args.pr_id, applied.vote, format_rfc3339_utc(applied.updated_at)});
}

CommandOutcome get_pr_completion_readiness_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<CompletionReadinessArgs>(call.args));
    PrReviewService* service = TRY(review_service(call));
    // Unlike completion, readiness also needs the project. The expected source commit is passed
    // here as it is on completion, so both calls can refer to the same source state.
    auto readiness = TRY(service->get_completion_readiness(args.org, args.project, args.repo_id, args.pr_id,
                                                           args.expected_source_commit_id));
    return json::write_json(commands::completion_readiness_dto_from_readiness(std::move(readiness)));
}

CommandOutcome complete_pull_request_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<CompletePullRequestArgs>(call.args));
    PrReviewService* service = TRY(review_service(call));
    auto const result = TRY(service->complete_pull_request(args.org, args.repo_id, args.pr_id,
                                                           completion_options_from(args.options)));
    return json::write_json(commands::completion_result_dto_from_result(result));
}

CommandOutcome get_pr_review_progress_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<ReviewProgressArgs>(call.args));
    ReviewProgressService* service = TRY(progress_service(call));
    // The iteration is named along with the pull request, because a set of viewed paths belongs to
    // one iteration.
    return review_progress_json(
        TRY(service->get_review_progress(args.org, args.project, args.repo_id, args.pr_id, args.iteration_id)));
}

CommandOutcome set_pr_review_progress_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<SetReviewProgressArgs>(call.args));
    ReviewProgressService* service = TRY(progress_service(call));
    return review_progress_json(TRY(service->set_review_progress(args.org, args.project, args.repo_id, args.pr_id,
                                                                 args.iteration_id, args.viewed_paths)));
}

} // namespace brinkel
