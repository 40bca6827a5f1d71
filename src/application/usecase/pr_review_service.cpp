/*
 * Checks the arguments of each pull request review call, passes the call to one of the objects in
 * roles_, and returns its answer or the first error. Reads of the pull request itself go through
 * with_user_id, which adds the signed-in account's id. The comment, reply, vote and completion
 * calls share one ending: may_have_landed judges the answer, and forget_cached runs before that
 * answer goes back, even for some errors. Completions also claim a key in a mutex-guarded set
 * before the request and release it afterwards, so one service object runs at most one completion
 * per key at a time.
 */
#include "application/usecase/pr_review_service.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "application/usecase/auth_use_cases.hpp"
#include "application/usecase/input_checks.hpp"
#include "domain/comment_content_rules.hpp"
#include "domain/white_space.hpp"

namespace brinkel {

namespace {

constexpr std::size_t commit_id_length = 40;

// Plain range comparisons take any char value, including the negative ones that bytes of non-ASCII
// text can have; std::isxdigit would first need a cast to unsigned char.
bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

UtcInstant instant_of(WallClock const& clock)
{
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.now());
}

// The detail commands and the changes share these two checks.
Status require_pull_request_scope(std::string_view org, std::string_view repo_id)
{
    // The order decides the answer: when both texts are blank, the error names org.
    TRY(require_not_blank(org, "org"));
    return require_not_blank(repo_id, "repo_id");
}

// Whether the service may hold the change now. An answer that was lost, or that does not
// tell, leaves the stored copies as doubtful as a success does.
template <class T>
bool may_have_landed(Result<T> const& written)
{
    if (written)
        return true;
    // Any other error kind counts as a change that did not land, so the cached copies stay.
    auto const kind = written.error().kind();
    return kind == AppErrorKind::write_outcome_unknown || kind == AppErrorKind::pr_complete_unknown;
}

} // namespace

bool is_full_commit_id(std::string_view text)
{
    // Forty digits with a blank before and a newline after pass; 39 digits, or 40 characters with
    // a 'g' among them, do not. The size test also refuses blank text, for which all_of alone
    // would answer true.
    std::string_view const trimmed = trim_white_space(text);
    return trimmed.size() == commit_id_length && std::ranges::all_of(trimmed, is_hex_digit);
}

// The methods dereference the roles, the accounts and the clock without a null test, so all of
// them must be set; new_pr_review_service fills in only a missing clock.
PrReviewService::PrReviewService(PrReviewRoles roles, std::shared_ptr<CurrentAccountReader> accounts,
                                 std::shared_ptr<WallClock const> clock)
    : roles_(std::move(roles)), accounts_(std::move(accounts)), clock_(std::move(clock))
{
}

std::shared_ptr<PrReviewService> new_pr_review_service(PrReviewRoles roles,
                                                       std::shared_ptr<CurrentAccountReader> accounts,
                                                       std::shared_ptr<WallClock const> clock)
{
    if (!clock)
        clock = std::make_shared<SystemWallClock>();
    return std::make_shared<PrReviewService>(std::move(roles), std::move(accounts), std::move(clock));
}

// The read has already been made when this runs, since its result is the argument. A failed read
// returns its own error and the account is not asked.
Result<SignedInPullRequest> PrReviewService::with_user_id(Result<PullRequest> read)
{
    auto pull_request = TRY(std::move(read));
    auto user_id = TRY(signed_in_account_id(*accounts_));
    return SignedInPullRequest{std::move(pull_request), std::move(user_id)};
}

void PrReviewService::forget_cached(std::string_view org, std::uint32_t pr_id)
{
    // Forgetting cached copies does not fail, and the change the user made has landed, or may
    // have: an error here must not make them send it again.
    (void)roles_.caches->invalidate_pull_requests(org, pr_id);
}

Result<SignedInPullRequest> PrReviewService::get_pull_request(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    TRY(require_pull_request_scope(org, repo_id));
    // pr_id is passed on unchecked here, zero included; get_pull_request_fresh refuses zero
    // itself.
    return with_user_id(roles_.details->get_pull_request(org, repo_id, pr_id));
}

Result<SignedInPullRequest> PrReviewService::get_pull_request_fresh(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    TRY(require_pull_request_scope(org, repo_id));
    TRY(require_positive(pr_id, "pr_id"));
    return with_user_id(roles_.details->get_pull_request_fresh(org, repo_id, pr_id));
}

Result<ChangedFileSet> PrReviewService::list_changed_files(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    TRY(require_pull_request_scope(org, repo_id));
    return roles_.details->list_changed_files(org, repo_id, pr_id);
}

Result<FileDiff> PrReviewService::get_file_diff(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view path)
{
    TRY(require_pull_request_scope(org, repo_id));
    TRY(require_not_blank(path, "path"));
    return roles_.details->get_file_diff(org, repo_id, pr_id, path);
}

Result<PrThreadListing> PrReviewService::list_threads(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    TRY(require_pull_request_scope(org, repo_id));
    TRY(require_positive(pr_id, "pr_id"));
    auto threads = TRY(roles_.reviews->list_threads(org, repo_id, pr_id));
    // The clock is read only after the listing has returned successfully, so the time does not
    // predate the answer.
    return PrThreadListing{std::move(threads), instant_of(*clock_)};
}

Status PrReviewService::comment_pull_request(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view content)
{
    TRY(require_pull_request_scope(org, repo_id));
    // Refused content returns here, before anything is sent, so the caches are left alone. What is
    // posted is the validated text, not the argument.
    std::string const comment = TRY(validate_comment_content(content));
    auto posted = roles_.reviews->create_thread(org, repo_id, pr_id, comment);
    if (may_have_landed(posted))
        forget_cached(org, pr_id);
    // The result goes back unchanged: after an unknown outcome the caller still sees the error,
    // although the cached copies are gone.
    return posted;
}

Status PrReviewService::reply_pr_thread(std::string_view org, std::string_view repo_id, std::uint32_t pr_id,
                                        std::uint32_t thread_id, std::uint32_t parent_comment_id,
                                        std::string_view content)
{
    TRY(require_pull_request_scope(org, repo_id));
    // The ids are checked from the outside in, so a call with both pr_id and thread_id zero is
    // answered for pr_id.
    TRY(require_positive(pr_id, "pr_id"));
    TRY(require_positive(thread_id, "thread_id"));
    TRY(require_positive(parent_comment_id, "parent_comment_id"));
    std::string const reply = TRY(validate_comment_content(content));
    auto posted = roles_.reviews->reply_to_thread(org, repo_id, pr_id, thread_id, parent_comment_id, reply);
    if (may_have_landed(posted))
        forget_cached(org, pr_id);
    return posted;
}

Result<AppliedVote> PrReviewService::vote_pull_request(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, ReviewerVote vote)
{
    TRY(require_pull_request_scope(org, repo_id));
    auto voted = roles_.reviews->vote_pull_request(org, repo_id, pr_id, vote);
    if (may_have_landed(voted))
        forget_cached(org, pr_id);
    // The error may leave only after the cache step. With TRY around the request itself,
    // write_outcome_unknown would return early and the old copies would stay cached.
    TRY(std::move(voted));
    // The vote returned is the one asked for, not one read back from the service.
    return AppliedVote{vote, instant_of(*clock_)};
}

Result<CompletionReadiness> PrReviewService::get_completion_readiness(std::string_view org, std::string_view project,
    std::string_view repo_id, std::uint32_t pr_id, std::string_view expected_source_commit_id)
{
    TRY(require_not_blank(org, "org"));
    TRY(require_not_blank(project, "project"));
    TRY(require_not_blank(repo_id, "repo_id"));
    TRY(require_positive(pr_id, "pr_id"));
    // Blankness is all that is tested here; the demand for a full commit id belongs to
    // complete_pull_request.
    TRY(require_not_blank(expected_source_commit_id, "expected_source_commit_id"));
    return roles_.completions->get_completion_readiness(org, project, repo_id, pr_id, expected_source_commit_id);
}

bool PrReviewService::claim_completion(CompletionKey const& key)
{
    std::lock_guard lock(completions_mutex_);
    // insert reports false when the key is already there, so test and claim are one step under the
    // lock. Of two simultaneous calls with the same key exactly one gets true.
    return completions_in_progress_.insert(key).second;
}

// Only the caller whose claim_completion returned true may call this; anyone else would free a key
// that a running completion still holds.
void PrReviewService::release_completion(CompletionKey const& key)
{
    std::lock_guard lock(completions_mutex_);
    completions_in_progress_.erase(key);
}

Result<CompletionResult> PrReviewService::complete_pull_request(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, CompletionOptions options)
{
    TRY(require_pull_request_scope(org, repo_id));
    TRY(require_positive(pr_id, "pr_id"));
    // Tested before the claim, so a refused id leaves no key behind in the set.
    if (!is_full_commit_id(options.expected_source_commit_id))
        return std::unexpected(AppError::mapping_failed("expected_source_commit_id"));
    // The trimmed text is a view into the very string being assigned, so it is copied into a new
    // string first.
    options.expected_source_commit_id = std::string(trim_white_space(options.expected_source_commit_id));

    CompletionKey const key{std::string(org), std::string(repo_id), pr_id};
    // A refused call returns without releasing, because the key belongs to the completion already
    // running.
    if (!claim_completion(key))
        return std::unexpected(AppError(AppErrorKind::pr_complete_in_progress));
    auto completed = roles_.completions->complete_pull_request(org, repo_id, pr_id, options);
    // Released before the result is looked at, so a completion that returned an error can be tried
    // again.
    release_completion(key);
    if (may_have_landed(completed))
        forget_cached(org, pr_id);
    return completed;
}

} // namespace brinkel
