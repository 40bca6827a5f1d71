/*
 * Prepares a selection of pull requests for approval, then approves or inspects them one call at a
 * time. prepare_batch reads the targets in turn, notes in each entry what was found and stores the
 * entries as the current session. approve_batch_item looks up an entry, reads its pull request
 * again and lets settle_from_fresh decide whether to vote. Two locks divide the state:
 * session_mutex_ guards which session is current, and the session's entries_mutex guards its
 * entries. Refusals of the batch come back as BatchRefusal, while trouble reading or approving one
 * pull request becomes a status in its item.
 */
#include "application/usecase/pr_batch_service.hpp"

#include <array>
#include <chrono>
#include <set>
#include <utility>

#include "domain/batch_skip_reason.hpp"
#include "domain/server_texts.hpp"
#include "domain/unicode_case.hpp"
#include "domain/white_space.hpp"
#include "support/hex.hpp"
#include "support/random.hpp"
#include "support/rfc3339.hpp"

namespace brinkel {
namespace {

// Three codes cover eight refusals, so only the message tells apart those that share a code.
constexpr std::string_view invalid_code = "PR_BATCH_INVALID";
constexpr std::string_view busy_code = "PR_BATCH_BUSY";
constexpr std::string_view expired_code = "PR_BATCH_EXPIRED";

constexpr BatchRefusal invalid_selection{invalid_code, "현재 워크스페이스에서 중복 없이 1~20개 PR을 선택하세요."};
constexpr BatchRefusal not_prepared{invalid_code, "준비된 승인 대상이 아닙니다."};
constexpr BatchRefusal preparing_elsewhere{busy_code, "다른 일괄 승인 작업이 진행 중입니다."};
constexpr BatchRefusal previous_in_flight{busy_code, "이전 요청 결과를 기다리고 있습니다."};
constexpr BatchRefusal previous_live{busy_code, "이전 일괄 승인 결과를 닫아 주세요."};
constexpr BatchRefusal request_in_flight{busy_code, "현재 요청이 끝날 때까지 기다려 주세요."};
constexpr BatchRefusal no_such_session{expired_code, "배치가 만료되었습니다. 다시 선택하세요."};
constexpr BatchRefusal session_ended{expired_code, "배치가 종료되었거나 만료되었습니다. 다시 선택하세요."};

constexpr std::int8_t approved_vote = 10;

template <class T>
BatchResult<T> refuse(BatchRefusal refusal)
{
    return std::unexpected(BatchFailure(refusal));
}

bool blank(std::string_view text) { return trim_white_space(text).empty(); }

bool valid_selection(std::string_view account_id, std::string_view org, std::string_view project,
                     std::vector<BatchTarget> const& targets)
{
    if (blank(account_id) || blank(org) || blank(project))
        return false;
    if (targets.empty() || targets.size() > max_batch_targets)
        return false;
    // Repository ids are compared in lower case: "Repo" with 7 and "repo" with 7 count as one pull
    // request, and the whole selection is refused.
    std::set<std::pair<std::string, std::uint32_t>> seen;
    for (auto const& target : targets) {
        if (blank(target.repo_id) || target.pr_id == 0)
            return false;
        if (!seen.emplace(unicode_lower(target.repo_id), target.pr_id).second)
            return false;
    }
    return true;
}

// Version 4 of RFC 9562: random but for the version and variant bits.
std::string new_session_id()
{
    std::array<std::uint8_t, 16> bytes{};
    fill_random_bytes(bytes);
    // Keeps the low four bits and sets the high four to 4: 0xAB becomes 0x4B. The next line fixes
    // the top two bits to 10, so 0xFF becomes 0xBF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    std::string const hex = lower_hex(bytes);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-"
         + hex.substr(20);
}

// 10 - 5 x the position of the vote in code order: 10, 5, 0, -5, -10.
std::int8_t vote_number(PullRequest const& pr, std::string_view reviewer_id)
{
    auto const* reviewer = find_batch_reviewer(pr, reviewer_id);
    // Someone who is not a reviewer gets 0, the same number as the vote in position 2.
    if (reviewer == nullptr)
        return 0;
    return static_cast<std::int8_t>(10 - 5 * static_cast<int>(reviewer->vote));
}

// Fills the item from a successful read. Without a skip reason the status stays queued, which is
// what later lets approve_batch_item vote on it.
void take_pull_request(BatchApprovalItem& item, PullRequest const& pr, std::string_view reviewer_id)
{
    item.title = pr.title;
    item.repository_name = pr.repository_name;
    item.source_branch = pr.source_branch;
    item.target_branch = pr.target_branch;
    item.source_commit_id = pr.source_commit_id;
    item.current_vote = vote_number(pr, reviewer_id);
    auto reason = batch_item_skip_reason(pr, reviewer_id);
    if (!reason)
        return;
    auto const* reviewer = find_batch_reviewer(pr, reviewer_id);
    // An existing approval also arrives as a skip reason; the reviewer's vote separates it from
    // the other reasons, and the reason text is kept for both.
    item.status = reviewer != nullptr && reviewer->vote == ReviewerVote::approved ? BatchItemStatus::already_approved
                                                                                  : BatchItemStatus::skipped;
    item.message = std::move(*reason);
}

void set_outcome(BatchApprovalItem& item, BatchItemStatus status, std::string_view message, bool retryable)
{
    item.status = status;
    item.message = std::string(message);
    item.retryable = retryable;
}

// Compares what an approval would apply to: commit, source branch and target branch. A changed
// title does not count.
bool same_source(PullRequest const& fresh, PullRequest const& snapshot)
{
    return fresh.source_commit_id == snapshot.source_commit_id && fresh.source_branch == snapshot.source_branch
        && fresh.target_branch == snapshot.target_branch;
}

// The statuses an item request leaves as they are.
bool settled_for(BatchApprovalEntry const& entry, bool inspect)
{
    auto const status = entry.item.status;
    using S = BatchItemStatus;
    if (inspect)
        return status == S::skipped || status == S::not_sent || status == S::already_approved || status == S::approved;
    // An inspection that found no approval leaves the item open to one more approval.
    bool const reopened = status == S::failed && entry.item.retryable && entry.reopened_by_inspection;
    return status != S::queued && !reopened;
}

} // namespace

BatchApprovalItem batch_item_new_queued(BatchTarget const& target)
{
    BatchApprovalItem item;
    item.repo_id = target.repo_id;
    item.pr_id = target.pr_id;
    // Title and repository name are placeholders that remain when the pull request is never read
    // successfully.
    item.title = "PR #" + std::to_string(target.pr_id);
    item.repository_name = target.repo_id;
    return item;
}

void batch_item_record_failure(BatchApprovalItem& item, AppError const& error, bool uncertain)
{
    auto const kind = error.kind();
    // Assigned on every failure, so a waiting time from an earlier rate limit does not survive a
    // different error.
    item.retry_after_seconds
        = kind == AppErrorKind::ado_rate_limited ? error.retry_after_secs() : std::optional<std::uint64_t>();
    // These errors concern the sign-in or the rate limit rather than one pull request, so
    // prepare_batch stops reading at the first of them.
    item.stop_queue = kind == AppErrorKind::auth_token_expired || kind == AppErrorKind::ado_unauthorized
                   || kind == AppErrorKind::ado_rate_limited;
    item.network_failure = kind == AppErrorKind::ado_server_error || kind == AppErrorKind::network_offline
                        || kind == AppErrorKind::write_outcome_unknown;
    // A server error after a vote was sent gives needs_verification; the same error during a plain
    // read gives failed, because nothing could have changed. A forbidden vote is failed either
    // way.
    bool const unsettled = uncertain
                        && (item.network_failure || kind == AppErrorKind::mapping_failed
                            || kind == AppErrorKind::internal);
    item.reason_code = std::string(app_error_code(kind));
    if (unsettled)
        set_outcome(item, BatchItemStatus::needs_verification, server_text::batch_unknown, false);
    else
        set_outcome(item, BatchItemStatus::failed, app_error_message(error), app_error_retryable(kind));
}

BatchApprovalService::BatchApprovalService(std::shared_ptr<PrRepository> repository,
                                           std::shared_ptr<MonotonicClock const> monotonic,
                                           std::shared_ptr<WallClock const> wall)
    : repository_(std::move(repository)), monotonic_(std::move(monotonic)), wall_(std::move(wall))
{
}

bool BatchApprovalService::is_live(BatchApprovalSession const& session) const
{
    // The cast drops fractions: at 599.9 seconds the age is 599 and the session lives, at 600 it
    // has ended. The monotonic clock keeps wall clock changes out of this.
    auto const age = std::chrono::duration_cast<std::chrono::seconds>(monotonic_->now() - session.created_at);
    return !session.closed.load() && age.count() < batch_session_lifetime_secs;
}

BatchResult<PreparedBatch> BatchApprovalService::prepare_batch(std::string_view account_id, std::string_view org,
                                                               std::string_view project,
                                                               std::vector<BatchTarget> const& targets)
{
    if (!valid_selection(account_id, org, project, targets))
        return refuse<PreparedBatch>(invalid_selection);
    // Held until the function returns, across all remote reads. A second preparation is refused at
    // once, whereas approve_batch_item and close_batch wait for the lock.
    std::unique_lock slot(session_mutex_, std::try_to_lock);
    if (!slot.owns_lock())
        return refuse<PreparedBatch>(preparing_elsewhere);
    if (session_ != nullptr) {
        // A held entries_mutex means an item request is still running on the old session, so
        // replacing it now would hide that request's outcome.
        std::unique_lock previous(session_->entries_mutex, std::try_to_lock);
        if (!previous.owns_lock())
            return refuse<PreparedBatch>(previous_in_flight);
        // A live session blocks a new one only while its reviewer still verifies; otherwise a
        // changed sign-in would have to wait for the lifetime to run out.
        bool const verified = repository_->verify_reviewer_session(session_->reviewer).has_value();
        if (verified && is_live(*session_))
            return refuse<PreparedBatch>(previous_live);
    }
    auto reviewer = repository_->resolve_reviewer(account_id, org, project);
    if (!reviewer)
        return std::unexpected(BatchFailure(std::move(reviewer.error())));

    std::vector<BatchApprovalEntry> entries;
    entries.reserve(targets.size());
    int network_failures = 0;
    bool stopped = false;
    for (auto const& target : targets) {
        BatchApprovalEntry entry{batch_item_new_queued(target), std::nullopt};
        if (stopped) {
            set_outcome(entry.item, BatchItemStatus::not_sent, server_text::batch_stopped, false);
            entries.push_back(std::move(entry));
            continue;
        }
        auto read = repository_->get_pull_request_for_batch(*reviewer, target.repo_id, target.pr_id);
        if (!read) {
            batch_item_record_failure(entry.item, read.error(), false);
            // Counts consecutive network failures only. Network error, forbidden, network error
            // counts 1, 0, 1 and goes on; two network errors in a row stop the reading.
            network_failures = entry.item.network_failure ? network_failures + 1 : 0;
            stopped = network_failures >= 2 || entry.item.stop_queue;
        } else {
            network_failures = 0;
            take_pull_request(entry.item, *read, reviewer->reviewer_id);
            entry.pull_request = std::move(*read);
        }
        entries.push_back(std::move(entry));
    }
    // The sign-in may have changed during the reads. Failing here discards them and leaves
    // session_ as it was.
    if (auto verified = repository_->verify_reviewer_session(*reviewer); !verified)
        return std::unexpected(BatchFailure(std::move(verified.error())));
    // Targets read before the stop are still queued and would be open to approval, so they are
    // withdrawn too. Skipped, failed and already approved items keep their status.
    if (stopped) {
        for (auto& entry : entries) {
            if (entry.item.status == BatchItemStatus::queued)
                set_outcome(entry.item, BatchItemStatus::not_sent, server_text::batch_stopped_retry, false);
        }
    }

    auto session = std::make_shared<BatchApprovalSession>();
    session->id = new_session_id();
    PreparedBatch prepared{session->id,
                           format_rfc3339_utc(std::chrono::time_point_cast<std::chrono::nanoseconds>(
                               wall_->now() + std::chrono::seconds(batch_session_lifetime_secs))),
                           reviewer->display_name,
                           {}};
    // The items are copied out before the entries move into the session; likewise the display name
    // was taken before the reviewer moves.
    for (auto const& entry : entries)
        prepared.items.push_back(entry.item);
    session->reviewer = std::move(*reviewer);
    session->entries = std::move(entries);
    // The lifetime starts after the reads, so slow preparation does not shorten it. expires_at is
    // only for display; is_live uses this instant.
    session->created_at = monotonic_->now();
    session_ = std::move(session);
    return prepared;
}

BatchResult<BatchApprovalItem> BatchApprovalService::approve_batch_item(std::string_view session_id,
                                                                        std::string_view repo_id,
                                                                        std::uint32_t pr_id, bool inspect)
{
    // This copy keeps the session alive once session_mutex_ is released, even if a new preparation
    // replaces it before the entries are locked.
    std::shared_ptr<BatchApprovalSession> session;
    {
        std::lock_guard const slot(session_mutex_);
        if (session_ == nullptr || session_->id != session_id)
            return refuse<BatchApprovalItem>(no_such_session);
        session = session_;
    }
    // Inspection is allowed on a closed or expired session, so an uncertain vote can still be
    // checked until another session takes its place.
    if (!inspect && !is_live(*session))
        return refuse<BatchApprovalItem>(session_ended);
    if (auto verified = repository_->verify_reviewer_session(session->reviewer); !verified)
        return std::unexpected(BatchFailure(std::move(verified.error())));
    std::unique_lock entries(session->entries_mutex, std::try_to_lock);
    if (!entries.owns_lock())
        return refuse<BatchApprovalItem>(request_in_flight);

    BatchApprovalEntry* found = nullptr;
    for (auto& entry : session->entries) {
        // The id must match the prepared one exactly, including case, unlike the duplicate test in
        // valid_selection.
        if (entry.item.repo_id == repo_id && entry.item.pr_id == pr_id) {
            found = &entry;
            break;
        }
    }
    if (found == nullptr)
        return refuse<BatchApprovalItem>(not_prepared);
    BatchApprovalEntry& entry = *found;
    // Returning the stored item makes a repeated request harmless: an approved item answers as
    // approved without another vote. An entry never read has no snapshot to compare with.
    if (settled_for(entry, inspect) || !entry.pull_request)
        return entry.item;

    auto fresh = repository_->get_pull_request_for_batch(session->reviewer, repo_id, pr_id);
    if (!fresh) {
        // Noted before the failure is recorded, which overwrites the status. A failed inspection
        // proves nothing about the earlier vote, so needs_verification is put back below.
        bool const was_unverified = entry.item.status == BatchItemStatus::needs_verification;
        batch_item_record_failure(entry.item, fresh.error(), false);
        if (inspect && was_unverified) {
            entry.item.status = BatchItemStatus::needs_verification;
            entry.item.retryable = false;
        }
        // A retryable read failure during approval does not reopen the item: the next approval
        // just gets it back, and an inspection must come first.
        entry.reopened_by_inspection = inspect && entry.item.status == BatchItemStatus::failed && entry.item.retryable;
        return entry.item;
    }
    settle_from_fresh(*session, entry, *fresh, inspect);
    return entry.item;
}

void BatchApprovalService::settle_from_fresh(BatchApprovalSession& session, BatchApprovalEntry& entry,
                                             PullRequest const& fresh, bool inspect)
{
    auto& item = entry.item;
    entry.reopened_by_inspection = false;
    item.current_vote = vote_number(fresh, session.reviewer.reviewer_id);
    item.stop_queue = false;
    item.network_failure = false;
    // Tested first, so a vote that went through despite an unclear answer is recognised here
    // instead of being sent again.
    if (item.current_vote == approved_vote) {
        set_outcome(item, BatchItemStatus::already_approved, server_text::batch_verified, false);
        invalidate_after_approval(session, item);
        return;
    }
    // The pull request no longer matches what was prepared, or has gained a skip reason, so the
    // approval would cover something the user was not shown.
    if (!same_source(fresh, *entry.pull_request) || batch_item_skip_reason(fresh, session.reviewer.reviewer_id)) {
        set_outcome(item, BatchItemStatus::skipped, server_text::batch_changed, false);
        return;
    }
    if (inspect) {
        // From needs_verification the path is: inspection finds no approval, the item becomes
        // failed and reopened, and the next approval passes settled_for.
        set_outcome(item, BatchItemStatus::failed, server_text::batch_no_approval, true);
        entry.reopened_by_inspection = true;
        return;
    }
    // Tested again right before voting, because the session may have been closed or run out during
    // the remote read.
    if (!is_live(session)) {
        set_outcome(item, BatchItemStatus::not_sent, server_text::batch_not_sent, item.retryable);
        return;
    }
    // From here the request may have reached the server, hence `uncertain` is true.
    if (auto approved = repository_->approve_pull_request(session.reviewer, fresh); !approved) {
        batch_item_record_failure(item, approved.error(), true);
        return;
    }
    item.status = BatchItemStatus::approved;
    item.current_vote = approved_vote;
    item.message = std::string(server_text::batch_approved);
    invalidate_after_approval(session, item);
}

void BatchApprovalService::invalidate_after_approval(BatchApprovalSession const& session, BatchApprovalItem& item)
{
    // A cache that could not be dropped only raises a warning; the approval itself stands.
    item.cache_warning = !repository_->invalidate_pull_requests(session.reviewer.org, item.pr_id).has_value();
}

void BatchApprovalService::close_batch(std::string_view session_id)
{
    std::lock_guard const slot(session_mutex_);
    // Only marks the session. It stays current for inspection, and a running item request sees the
    // mark at its next is_live test.
    if (session_ != nullptr && session_->id == session_id)
        session_->closed.exchange(true);
}

} // namespace brinkel
