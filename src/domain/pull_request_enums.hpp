/*
 * Holds the pull request enumerations, the functions that read them from the service's values, and
 * the words that represent them in JSON. A service value passes through a *_from_service function
 * or the build state fold to become an enumerator, and EnumTraits then supplies the word for it.
 * The two vocabularies differ, as in the service's "rejectedByPolicy" against "rejected_by_policy"
 * here, so one cannot replace the other. The word arrays follow the order of the enumerators,
 * which makes that order part of the contract.
 */
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "domain/enum_words.hpp"

namespace brinkel {

// active doubles as the fallback for a status text that is not recognised, so it does not prove
// that the service said so.
enum class PrStatus : std::uint8_t { active, completed, abandoned };

// Code c stands for the service's vote value 10 - 5c.
enum class ReviewerVote : std::uint8_t { approved, approved_with_suggestions, no_vote, waiting_for_author, rejected };

// The codes do not give the precedence used when states are combined: in_progress outranks
// succeeded there, although its code is lower.
enum class PrBuildStatus : std::uint8_t { none, in_progress, succeeded, failed };

// There is no separate unknown member: an absent, empty or unrecognised merge status becomes
// not_set.
enum class PrMergeStatus : std::uint8_t { not_set, queued, conflicts, succeeded, rejected_by_policy, failure };

// The underscore in delete_ is needed because delete is a C++ keyword; the JSON word has none.
enum class FileChangeType : std::uint8_t { add, edit, delete_, rename };

enum class DiffLineKind : std::uint8_t { added, deleted, context };

// unknown takes each status text that has no entry in the lookup table, and is also the initial
// value in PrThread.
enum class PrThreadStatus : std::uint8_t { active, fixed, wont_fix, closed, by_design, pending, unknown };

enum class PrCommentKind : std::uint8_t { text, system, code_change, unknown };

enum class PolicyBlockerKind : std::uint8_t {
    policy_running,
    policy_rejected,
    policy_broken,
    conflict,
    draft,
    inactive,
    missing_source_commit,
    stale_source_commit,
    unavailable,
};

enum class CompletionReadinessState : std::uint8_t { waiting, ready, blocked, unknown };

// ---- from the service's answers (these never fail) ---------------------------------

PrStatus pr_status_from_service(std::string_view status);
// Recognises 10, 5, -5 and -10; each other number, 0 included, becomes no_vote.
ReviewerVote reviewer_vote_from_service(std::int64_t vote);
// The reverse of reviewer_vote_from_service for the five enumerators: waiting_for_author has code
// 3 and gives 10 - 15 = -5, which reads back as the same vote.
std::int32_t reviewer_vote_value(ReviewerVote vote);
// "approved" and "approved_with_suggestions".
constexpr bool is_approving(ReviewerVote vote) { return static_cast<std::uint8_t>(vote) < 2; }
// The `state` texts of a pull request's status entries, in the order sent.
PrBuildStatus pr_build_status_from_states(std::span<std::string_view const> states);
// Same fold as the overload above, for callers that hold owned strings, since a span of strings
// cannot be viewed as a span of string views.
PrBuildStatus pr_build_status_from_states(std::span<std::string const> states);
// An absent mergeStatus reads as the empty text.
PrMergeStatus pr_merge_status_from_service(std::string_view merge_status);
// Accepts several flags in one text and ignores ASCII case. A rename wins over an add, an add over
// a delete, and a text with none of them is an edit.
FileChangeType file_change_type_from_service(std::string_view change_type);
// Ignores ASCII case and accepts spaced spellings such as "by design".
PrThreadStatus pr_thread_status_from_service(std::string_view status);
PrCommentKind pr_comment_kind_from_service(std::string_view comment_type);

} // namespace brinkel

namespace brinkel::json {

template <>
struct EnumTraits<PrStatus> {
    static constexpr std::array<std::string_view, 3> words{"active", "completed", "abandoned"};
};
static_assert(one_word_per_enumerator<PrStatus>);

// Moving a vote to another position affects more than its word: reviewer_vote_value computes the
// service number from the code, and is_approving treats codes 0 and 1 as approvals.
template <>
struct EnumTraits<ReviewerVote> {
    static constexpr std::array<std::string_view, 5> words{
        "approved", "approved_with_suggestions", "no_vote", "waiting_for_author", "rejected"};
};
static_assert(one_word_per_enumerator<ReviewerVote>);

template <>
struct EnumTraits<PrBuildStatus> {
    static constexpr std::array<std::string_view, 4> words{"none", "in_progress", "succeeded", "failed"};
};
static_assert(one_word_per_enumerator<PrBuildStatus>);

template <>
struct EnumTraits<PrMergeStatus> {
    static constexpr std::array<std::string_view, 6> words{
        "not_set", "queued", "conflicts", "succeeded", "rejected_by_policy", "failure"};
};
static_assert(one_word_per_enumerator<PrMergeStatus>);

template <>
struct EnumTraits<FileChangeType> {
    // The third word is "delete", without the underscore of its enumerator.
    static constexpr std::array<std::string_view, 4> words{"add", "edit", "delete", "rename"};
};
static_assert(one_word_per_enumerator<FileChangeType>);

template <>
struct EnumTraits<DiffLineKind> {
    static constexpr std::array<std::string_view, 3> words{"added", "deleted", "context"};
};
static_assert(one_word_per_enumerator<DiffLineKind>);

template <>
struct EnumTraits<PrThreadStatus> {
    static constexpr std::array<std::string_view, 7> words{
        "active", "fixed", "wont_fix", "closed", "by_design", "pending", "unknown"};
};
static_assert(one_word_per_enumerator<PrThreadStatus>);

template <>
struct EnumTraits<PrCommentKind> {
    static constexpr std::array<std::string_view, 4> words{"text", "system", "code_change", "unknown"};
};
static_assert(one_word_per_enumerator<PrCommentKind>);

template <>
struct EnumTraits<PolicyBlockerKind> {
    // A new blocker kind needs its word at the matching position, or the words after it would
    // describe the wrong kinds.
    static constexpr std::array<std::string_view, 9> words{
        "policy_running", "policy_rejected", "policy_broken", "conflict", "draft",
        "inactive", "missing_source_commit", "stale_source_commit", "unavailable"};
};
static_assert(one_word_per_enumerator<PolicyBlockerKind>);

template <>
struct EnumTraits<CompletionReadinessState> {
    static constexpr std::array<std::string_view, 4> words{"waiting", "ready", "blocked", "unknown"};
};
static_assert(one_word_per_enumerator<CompletionReadinessState>);

} // namespace brinkel::json
