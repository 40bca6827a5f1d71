/*
 * Decides from already parsed data whether a pull request can be completed and how a completion
 * turned out; it sends no requests and gets the time from its caller. Readiness is judged in two
 * stages: readiness_from_pull_request returns a verdict or nothing, and nothing means that
 * readiness_from_evaluations has to decide from the policies. What cannot be judged becomes
 * unknown and not ready. evaluate_completion_response serves the other end, after the completing
 * request was answered or refused.
 */
#include "infrastructure/ado/pull_requests/pr_completion_rules.hpp"

#include <vector>

#include "domain/server_texts.hpp"
#include "domain/white_space.hpp"
#include "infrastructure/ado/pull_requests/pr_mapping.hpp"

namespace brinkel::ado {
namespace {

// Builds a readiness with exactly one unnamed blocker, for reasons that do not come from a single
// policy.
CompletionReadiness blocked_by(PolicyBlockerKind kind, CompletionReadinessState state, std::string_view message,
                               std::optional<std::string> source_commit_id, UtcInstant now)
{
    return {state, std::move(source_commit_id), {{kind, std::nullopt, std::string(message)}}, now};
}

// Gives the trimmed display name, cut to max_policy_name_characters code points, or nothing when
// there is no type or the name is blank.
std::optional<std::string> policy_name(PolicyConfiguration const& configuration)
{
    if (!configuration.type)
        return std::nullopt;
    std::string_view const name = trim_white_space(configuration.type->display_name);
    if (name.empty())
        return std::nullopt;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // UTF-8 continuation bytes have the top bits 10 and belong to the character before them,
        // so they are not counted.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80)
            continue;
        // The cut is made at the first byte of the character that would exceed the limit, so no
        // character is split. With a limit of 2 and three characters of 3 bytes each, i is 6 here
        // and the first 6 bytes are kept; a name of exactly 2 characters never gets here and is
        // returned whole.
        if (characters == max_policy_name_characters)
            return std::string(name.substr(0, i));
        ++characters;
    }
    return std::string(name);
}

} // namespace

// The checks run in a fixed order and the first hit is the one blocker reported: a completed pull
// request that is also a draft is reported as inactive.
std::optional<CompletionReadiness> readiness_from_pull_request(
    PullRequest const& pr, std::string_view expected_source_commit_id, UtcInstant now)
{
    using K = PolicyBlockerKind;
    using S = CompletionReadinessState;
    auto const block = [&](K kind, S state, std::string_view message) {
        return blocked_by(kind, state, message, pr.source_commit_id, now);
    };
    if (pr.status != PrStatus::active)
        return block(K::inactive, S::blocked, server_text::only_active_prs_can_be_completed);
    if (pr.is_draft)
        return block(K::draft, S::blocked, server_text::draft_prs_cannot_be_completed);
    // Has to come before the comparison below, which dereferences the optional.
    if (!pr.source_commit_id)
        return block(K::missing_source_commit, S::blocked, server_text::unable_to_verify_the_latest_source_commit);
    // An exact, case-sensitive comparison: a push after the caller last looked changes the commit
    // and blocks completion until the caller reads it again.
    if (*pr.source_commit_id != expected_source_commit_id)
        return block(K::stale_source_commit, S::blocked, server_text::readiness_changed);
    switch (pr.merge_status) {
    case PrMergeStatus::conflicts: return block(K::conflict, S::blocked, server_text::resolve_conflicts_in_azure_devops);
    case PrMergeStatus::rejected_by_policy:
        return block(K::policy_rejected, S::blocked, server_text::azure_devops_policies_rejected_pr_completion);
    case PrMergeStatus::failure: return block(K::unavailable, S::unknown, server_text::readiness_merge_unknown);
    // Other states, such as queued, succeeded or not set, do not block by themselves and leave the
    // decision to the policies.
    default: return std::nullopt;
    }
}

CompletionReadiness unknown_readiness(std::optional<std::string> source_commit_id, UtcInstant now)
{
    return blocked_by(PolicyBlockerKind::unavailable, CompletionReadinessState::unknown,
                      server_text::readiness_unavailable, std::move(source_commit_id), now);
}

// Sorts the policies that hold back completion into three groups and reports the most serious
// group that is not empty.
CompletionReadiness readiness_from_evaluations(std::span<PolicyEvaluation const> evaluations,
                                               std::optional<std::string> source_commit_id, UtcInstant now)
{
    // A list that reaches max_policy_evaluations is not examined at all, so even a rejected policy
    // in it gives unknown; with one entry fewer the list is judged.
    if (evaluations.size() >= max_policy_evaluations)
        return unknown_readiness(std::move(source_commit_id), now);
    std::vector<CompletionBlocker> rejected;
    std::vector<CompletionBlocker> unknown;
    std::vector<CompletionBlocker> running;
    for (auto const& evaluation : evaluations) {
        // Without a configuration nobody can tell whether the policy blocks, so it counts against
        // readiness instead of being skipped.
        if (!evaluation.configuration) {
            unknown.push_back({PolicyBlockerKind::unavailable, std::nullopt, std::string(server_text::readiness_config)});
            continue;
        }
        auto const& configuration = *evaluation.configuration;
        // Only a policy that is blocking, enabled and not deleted can hold back completion; the
        // status of others is not looked at.
        if (!configuration.is_blocking || !configuration.is_enabled || configuration.is_deleted)
            continue;
        auto name = policy_name(configuration);
        std::string_view const status = evaluation.status;
        if (status == "approved" || status == "notApplicable")
            continue;
        // The words are matched exactly as sent, so an unfamiliar or empty status lands in the
        // last branch and makes the readiness unknown, not ready.
        if (status == "queued" || status == "running")
            running.push_back({PolicyBlockerKind::policy_running, std::move(name), std::string(server_text::checking_required_policies)});
        else if (status == "rejected")
            rejected.push_back({PolicyBlockerKind::policy_rejected, std::move(name), std::string(server_text::readiness_failed)});
        else if (status == "broken")
            unknown.push_back({PolicyBlockerKind::policy_broken, std::move(name), std::string(server_text::readiness_unknown)});
        else
            unknown.push_back({PolicyBlockerKind::unavailable, std::move(name), std::string(server_text::readiness_unsupported)});
    }
    using S = CompletionReadinessState;
    // Rejected goes before unknown and unknown before running, and the blockers of the lesser
    // groups are dropped: one rejected and two running policies give blocked with a single
    // blocker.
    if (!rejected.empty())
        return {S::blocked, std::move(source_commit_id), std::move(rejected), now};
    if (!unknown.empty())
        return {S::unknown, std::move(source_commit_id), std::move(unknown), now};
    if (!running.empty())
        return {S::waiting, std::move(source_commit_id), std::move(running), now};
    // Also reached with an empty list, or when no policy in it blocks.
    return {S::ready, std::move(source_commit_id), {}, now};
}

// Reads the outcome mainly from the merge status. A queued merge is a success value with completed
// false, since the merge is still to come; a state that contradicts itself, such as a succeeded
// merge on an active pull request, is pr_complete_unknown.
Result<CompletionResult> evaluate_completion_response(std::uint32_t pr_id, PullRequest const& pr, bool after_rejection)
{
    auto const result = [&](bool completed) -> Result<CompletionResult> {
        return CompletionResult{pr_id, completed, pr.status, pr.merge_status, pr.merge_commit_id};
    };
    auto const fail = [](AppErrorKind kind) -> Result<CompletionResult> { return std::unexpected(AppError(kind)); };
    switch (pr.merge_status) {
    case PrMergeStatus::not_set:
        // Completed without a merge status depends on how the state was obtained: on the reread
        // after a refusal it counts as completed, in the direct answer to the request it does not
        // yet.
        return pr.status == PrStatus::completed ? result(after_rejection) : fail(AppErrorKind::pr_complete_unknown);
    case PrMergeStatus::queued: return result(false);
    case PrMergeStatus::conflicts: return fail(AppErrorKind::pr_merge_conflict);
    case PrMergeStatus::succeeded:
        return pr.status == PrStatus::completed ? result(true) : fail(AppErrorKind::pr_complete_unknown);
    case PrMergeStatus::rejected_by_policy: return fail(AppErrorKind::pr_policy_rejected);
    case PrMergeStatus::failure: return fail(AppErrorKind::pr_complete_failed);
    }
    // Catches a merge status outside the cases above, so an unhandled value is a failure and not a
    // success.
    return fail(AppErrorKind::pr_complete_failed);
}

} // namespace brinkel::ado
