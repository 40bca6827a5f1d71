// Completion readiness and completion.

#include <chrono>

#include "domain/white_space.hpp"
#include "infrastructure/ado/pull_requests/ado_pr_repository.hpp"
#include "infrastructure/ado/pull_requests/pr_completion_rules.hpp"
#include "infrastructure/ado/pull_requests/pr_mapping.hpp"
#include "infrastructure/ado/pull_requests/pr_urls.hpp"

namespace brinkel::ado {
namespace {

// The tick of system_clock differs between standard libraries, so the cast fixes it to
// nanoseconds.
UtcInstant now() { return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()); }

std::string_view merge_strategy_word(MergeStrategy strategy)
{
    // Indexed by the enumerator's value, so the words must stay in the order of MergeStrategy; a
    // reordered or added enumerator needs the same change in the table.
    return merge_strategy_service_words[static_cast<std::size_t>(strategy)];
}

} // namespace

// Judges in two stages: the pull request itself first, then its policy evaluations. A verdict from
// the first stage ends the check without asking the policy service. A failed read of the pull
// request is an error, while a failed read of the policies is a readiness of unknown.
Result<CompletionReadiness> AdoPrRepository::get_completion_readiness(std::string_view org, std::string_view project,
    std::string_view repo_id, std::uint32_t pr_id, std::string_view expected_source_commit_id)
{
    auto header = TRY(authorizer_->auth_authorization_header(org));
    auto const entry
        = TRY(ado_request_json<PullRequestEntry>(config_, pr_api_url(org, pr_path(repo_id, pr_id)), std::move(header)));
    PullRequest const pr = pull_request_from_entry(org, entry);
    if (auto verdict = readiness_from_pull_request(pr, expected_source_commit_id, now()))
        return std::move(*verdict);

    // A view into entry's text, so entry must stay alive and unchanged until the URL is built.
    std::string_view project_id;
    if (entry.repository && entry.repository->project)
        project_id = trim_white_space(entry.repository->project->id);
    // The evaluations are asked for by project, so a pull request from another project, or one
    // without a project id, cannot be judged by them.
    if (!equals_ignoring_ascii_case(pr.project, project) || project_id.empty())
        return unknown_readiness(pr.source_commit_id, now());

    std::string url = policy_evaluations_url(org, project, project_id, pr_id);
    header = TRY(authorizer_->auth_authorization_header(org));
    // The policy service never fails the check: what it cannot tell is "unknown".
    auto const evaluations = ado_request_json<PolicyEvaluationList>(config_, std::move(url), std::move(header));
    if (!evaluations)
        return unknown_readiness(pr.source_commit_id, now());
    return readiness_from_evaluations(evaluations->value, pr.source_commit_id, now());
}

// Asks the service to complete the pull request and turns the answer, or the refusal, into a
// completion result. A success value may still carry completed as false, for instance while the
// merge is queued, so callers must look at that flag.
Result<CompletionResult> AdoPrRepository::complete_pull_request(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, CompletionOptions const& options)
{
    auto header = TRY(authorizer_->auth_authorization_header(org));
    auto request = http::http_request(http::HttpMethod::patch, pr_api_url(org, pr_path(repo_id, pr_id)), std::move(header));
    request = http::http_request_push_header(std::move(request), "Accept", "application/json");
    request = http::http_request_push_header(std::move(request), "Content-Type", "application/json");
    // The expected source commit goes with the request, tying the completion to the commit the
    // caller has seen; a conflict answer is reported below as a changed source.
    request = http::http_request_set_json_body(std::move(request), {
        {"status", "completed"},
        {"lastMergeSourceCommit", {{"commitId", options.expected_source_commit_id}}},
        {"completionOptions", {
            {"mergeStrategy", merge_strategy_word(options.merge_strategy)},
            {"deleteSourceBranch", options.delete_source_branch},
            {"transitionWorkItems", options.transition_work_items},
            {"bypassPolicy", false},
        }},
    });
    // Never sent twice: an answer that was lost leaves the outcome open, and says so.
    auto sent = ado_send_once(config_, std::move(request));
    if (!sent) {
        // Recasts transport errors in terms of completion. A server error, a lost connection or an
        // unknown write outcome does not tell whether the completion took effect, so these three
        // become pr_complete_unknown and not a failure.
        switch (sent.error().kind()) {
        case AppErrorKind::ado_forbidden: return std::unexpected(AppError(AppErrorKind::pr_complete_forbidden));
        case AppErrorKind::ado_not_found: return std::unexpected(AppError(AppErrorKind::pr_not_found));
        case AppErrorKind::vote_conflict: return std::unexpected(AppError(AppErrorKind::pr_source_changed));
        case AppErrorKind::ado_server_error:
        case AppErrorKind::network_offline:
        case AppErrorKind::write_outcome_unknown: return std::unexpected(AppError(AppErrorKind::pr_complete_unknown));
        // Of the listed kinds, the one that goes on to the reread: a refused request alone does
        // not say why, so the pull request's current state has to.
        case AppErrorKind::ado_bad_request: break;
        default: return std::unexpected(std::move(sent).error());
        }
        auto reread = get_pull_request_fresh(org, repo_id, pr_id);
        if (!reread)
            return std::unexpected(AppError(AppErrorKind::pr_complete_failed));
        auto verdict = evaluate_completion_response(pr_id, *reread, true);
        // The service refused the request, so an unclear state now counts as a failure: a pull
        // request that is still active with a succeeded merge status gives pr_complete_unknown
        // from the evaluation and leaves here as pr_complete_failed.
        if (!verdict && verdict.error().kind() == AppErrorKind::pr_complete_unknown)
            return std::unexpected(AppError(AppErrorKind::pr_complete_failed));
        return verdict;
    }
    auto const entry = TRY(json::parse_response_body<PullRequestEntry>(sent->body));
    // With false for after_rejection, a completed pull request whose merge status is not set is
    // reported as not yet completed.
    return evaluate_completion_response(pr_id, pull_request_from_entry(org, entry), false);
}

} // namespace brinkel::ado
