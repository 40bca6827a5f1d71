/*
 * Pairs each review command's parameters with the JSON keys they are read from. A command body
 * names the struct it wants, and the tuple in the matching ArgumentTraits specialization says
 * which keys to look up, which member each one fills and in what order. Structured arguments are
 * records whose own keys are described in pull_request_records.hpp. A new parameter therefore
 * needs both a member and a tuple entry, since a member without an entry is bound to no key.
 */
#pragma once

// Arguments of the pull request review commands, in reading order.

#include <cstdint>
#include <string>
#include <vector>

#include "application/commands/args/argument_list.hpp"
#include "application/commands/args/pull_request_records.hpp"

namespace brinkel {

// list_pull_requests, refresh_pull_requests
struct PullRequestListArgs {
    std::string org;
    std::string project;
    // An object built without naming a filter holds assigned_to_me.
    PrFilterDto filter = PrFilterDto::assigned_to_me;
};

// get_pull_request, get_pull_request_fresh, get_pull_request_files, list_pr_threads
struct PullRequestArgs {
    std::string org;
    std::string repo_id;
    // Zero is just the starting value of a default-built object; this struct gives it no special
    // meaning. The type bounds the number to 0 through 4294967295.
    std::uint32_t pr_id = 0;
};

// get_pull_request_diff
struct PullRequestDiffArgs {
    std::string org;
    std::string repo_id;
    std::uint32_t pr_id = 0;
    std::string path;
};

// comment_pull_request
struct CommentPullRequestArgs {
    std::string org;
    std::string repo_id;
    std::uint32_t pr_id = 0;
    std::string content;
};

// reply_pr_thread
struct ReplyPrThreadArgs {
    std::string org;
    std::string repo_id;
    std::uint32_t pr_id = 0;
    std::uint32_t thread_id = 0;
    // thread_id and parent_comment_id have the same type, so swapping them in an initializer or in
    // the tuple below still compiles.
    std::uint32_t parent_comment_id = 0;
    std::string content;
};

// vote_pull_request
struct VotePullRequestArgs {
    std::string org;
    std::string repo_id;
    std::uint32_t pr_id = 0;
    // A default-built object already holds an approval, so code that fills this struct by hand
    // must set the vote deliberately.
    VoteDto vote = VoteDto::approved;
};

// get_pr_completion_readiness
struct CompletionReadinessArgs {
    std::string org;
    std::string project;
    std::string repo_id;
    std::uint32_t pr_id = 0;
    // Here the commit is an argument of its own; for complete_pull_request it travels inside the
    // options record, under the same key.
    std::string expected_source_commit_id;
};

// complete_pull_request
struct CompletePullRequestArgs {
    std::string org;
    std::string repo_id;
    std::uint32_t pr_id = 0;
    // The record requires all four of its keys and refuses unknown ones, so its member defaults
    // (no_fast_forward, both flags false) serve objects built in code, not a request that leaves a
    // key out.
    CompletePullRequestDto options;
};

// get_pr_review_progress
struct ReviewProgressArgs {
    std::string org;
    std::string project;
    std::string repo_id;
    std::uint32_t pr_id = 0;
    std::uint32_t iteration_id = 0;
};

// set_pr_review_progress
struct SetReviewProgressArgs {
    std::string org;
    std::string project;
    std::string repo_id;
    std::uint32_t pr_id = 0;
    std::uint32_t iteration_id = 0;
    // Nothing here removes duplicates or limits the length; an empty list is a valid value of this
    // type.
    std::vector<std::string> viewed_paths;
};

// prepare_pr_batch_approval
struct PrepareBatchApprovalArgs {
    std::string account_id;
    std::string org;
    std::string project;
    std::vector<BatchTargetDto> targets;
};

// approve_pr_batch_item, inspect_pr_batch_item
struct BatchItemArgs {
    // No account, organization or project is passed, only the session identifier. repo_id and
    // pr_id are the same pair that BatchTargetDto holds for each target.
    std::string session_id;
    std::string repo_id;
    std::uint32_t pr_id = 0;
};

// close_pr_batch_approval
struct CloseBatchApprovalArgs {
    std::string session_id;
};

// set_comment_presets
struct SetCommentPresetsArgs {
    // Each element must carry alias, name and body, and an unknown key in an element is refused.
    std::vector<CommentPresetInputDto> presets;
};

// The string literals are the contract with the front end. Renaming a C++ member is harmless once
// its pointer follows, while changing a literal makes the command look for another key.
template <>
struct ArgumentTraits<PullRequestListArgs> {
    using A = PullRequestListArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::project>("project"),
        argument<&A::filter>("filter"),
    };
};

template <>
struct ArgumentTraits<PullRequestArgs> {
    using A = PullRequestArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::repo_id>("repoId"),
        argument<&A::pr_id>("prId"),
    };
};

template <>
struct ArgumentTraits<PullRequestDiffArgs> {
    using A = PullRequestDiffArgs;
    // The first three entries match those of PullRequestArgs. The structs share no base, so a
    // change to the common keys has to be repeated in each tuple.
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::repo_id>("repoId"),
        argument<&A::pr_id>("prId"),
        argument<&A::path>("path"),
    };
};

template <>
struct ArgumentTraits<CommentPullRequestArgs> {
    using A = CommentPullRequestArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::repo_id>("repoId"),
        argument<&A::pr_id>("prId"),
        argument<&A::content>("content"),
    };
};

template <>
struct ArgumentTraits<ReplyPrThreadArgs> {
    using A = ReplyPrThreadArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::repo_id>("repoId"),
        argument<&A::pr_id>("prId"),
        argument<&A::thread_id>("threadId"),
        argument<&A::parent_comment_id>("parentCommentId"),
        argument<&A::content>("content"),
    };
};

template <>
struct ArgumentTraits<VotePullRequestArgs> {
    using A = VotePullRequestArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::repo_id>("repoId"),
        argument<&A::pr_id>("prId"),
        argument<&A::vote>("vote"),
    };
};

template <>
struct ArgumentTraits<CompletionReadinessArgs> {
    using A = CompletionReadinessArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::project>("project"),
        argument<&A::repo_id>("repoId"),
        argument<&A::pr_id>("prId"),
        argument<&A::expected_source_commit_id>("expectedSourceCommitId"),
    };
};

template <>
struct ArgumentTraits<CompletePullRequestArgs> {
    using A = CompletePullRequestArgs;
    // The settings are nested, not flat: mergeStrategy is looked for inside the options object,
    // while prId sits beside options at the top level.
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::repo_id>("repoId"),
        argument<&A::pr_id>("prId"),
        argument<&A::options>("options"),
    };
};

template <>
struct ArgumentTraits<ReviewProgressArgs> {
    using A = ReviewProgressArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::project>("project"),
        argument<&A::repo_id>("repoId"),
        argument<&A::pr_id>("prId"),
        argument<&A::iteration_id>("iterationId"),
    };
};

template <>
struct ArgumentTraits<SetReviewProgressArgs> {
    using A = SetReviewProgressArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::project>("project"),
        argument<&A::repo_id>("repoId"),
        argument<&A::pr_id>("prId"),
        argument<&A::iteration_id>("iterationId"),
        argument<&A::viewed_paths>("viewedPaths"),
    };
};

template <>
struct ArgumentTraits<PrepareBatchApprovalArgs> {
    using A = PrepareBatchApprovalArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::account_id>("accountId"),
        argument<&A::org>("org"),
        argument<&A::project>("project"),
        argument<&A::targets>("targets"),
    };
};

template <>
struct ArgumentTraits<BatchItemArgs> {
    using A = BatchItemArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::session_id>("sessionId"),
        argument<&A::repo_id>("repoId"),
        argument<&A::pr_id>("prId"),
    };
};

template <>
struct ArgumentTraits<CloseBatchApprovalArgs> {
    // With one argument the braces still make a tuple, of a single entry, so this list has the
    // same form as the longer ones.
    static constexpr auto arguments = std::tuple{argument<&CloseBatchApprovalArgs::session_id>("sessionId")};
};

template <>
struct ArgumentTraits<SetCommentPresetsArgs> {
    static constexpr auto arguments = std::tuple{argument<&SetCommentPresetsArgs::presets>("presets")};
};

} // namespace brinkel
