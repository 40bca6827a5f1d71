#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "domain/batch_enums.hpp"
#include "domain/pr_repository.hpp"
#include "domain/pull_request.hpp"
#include "domain/reviewer_identity.hpp"
#include "support/app_error.hpp"
#include "support/monotonic_clock.hpp"
#include "support/wall_clock.hpp"

namespace brinkel {

struct BatchTarget {
    std::string repo_id;
    std::uint32_t pr_id = 0;
};

// What is known about one pull request of a batch and what became of it.
struct BatchApprovalItem {
    std::string repo_id; // exactly as the target gave it
    std::uint32_t pr_id = 0;
    std::string title;
    std::string repository_name;
    std::string source_branch;
    std::string target_branch;
    std::optional<std::string> source_commit_id;
    std::int8_t current_vote = 0; // the service's number: 10, 5, 0, -5 or -10
    BatchItemStatus status = BatchItemStatus::queued;
    std::string message;
    std::optional<std::string> reason_code;
    std::optional<std::uint64_t> retry_after_seconds;
    bool retryable = false;
    bool stop_queue = false;
    bool network_failure = false;
    bool cache_warning = false;

    bool operator==(BatchApprovalItem const&) const = default;
};

BatchApprovalItem batch_item_new_queued(BatchTarget const& target);
// `uncertain`: the failed request may have taken effect, so a transport or reading
// failure leaves the outcome to be verified instead of failed.
void batch_item_record_failure(BatchApprovalItem& item, AppError const& error, bool uncertain);

struct BatchApprovalEntry {
    BatchApprovalItem item;
    std::optional<PullRequest> pull_request; // as read at preparation; none when that read failed
    // An inspection found no approval and nothing changed, so one more approval may be sent.
    bool reopened_by_inspection = false;
};

struct BatchApprovalSession {
    std::string id;
    ReviewerIdentity reviewer;
    MonotonicInstant created_at{};
    // Only ever tried: it lets one item request at a time work on the session.
    std::mutex entries_mutex;
    std::vector<BatchApprovalEntry> entries;
    std::atomic<bool> closed{false};
};

struct PreparedBatch {
    std::string session_id;
    std::string expires_at;
    std::string reviewer_name;
    std::vector<BatchApprovalItem> items;
};

// A refusal of the batch itself, answered to the front end as it stands.
struct BatchRefusal {
    std::string_view code;
    std::string_view message;
};

using BatchFailure = std::variant<AppError, BatchRefusal>;
template <class T>
using BatchResult = std::expected<T, BatchFailure>;

inline constexpr std::size_t max_batch_targets = 20;
inline constexpr std::int64_t batch_session_lifetime_secs = 600;

// Approving up to twenty pull requests under one reviewer identity. One session at a time
// for the whole process; it is replaced only once closed, 600 seconds old, or left by the
// sign-in it was prepared under. Every uncertain outcome stays to be inspected.
class BatchApprovalService {
public:
    BatchApprovalService(std::shared_ptr<PrRepository> repository, std::shared_ptr<MonotonicClock const> monotonic,
                         std::shared_ptr<WallClock const> wall);

    BatchResult<PreparedBatch> prepare_batch(std::string_view account_id, std::string_view org,
                                             std::string_view project, std::vector<BatchTarget> const& targets);
    // Approves, or with `inspect` reads the remote state again without voting.
    BatchResult<BatchApprovalItem> approve_batch_item(std::string_view session_id, std::string_view repo_id,
                                                      std::uint32_t pr_id, bool inspect);
    // Never fails; a session of another id is left alone.
    void close_batch(std::string_view session_id);

private:
    bool is_live(BatchApprovalSession const& session) const;
    void settle_from_fresh(BatchApprovalSession& session, BatchApprovalEntry& entry, PullRequest const& fresh,
                           bool inspect);
    void invalidate_after_approval(BatchApprovalSession const& session, BatchApprovalItem& item);

    std::shared_ptr<PrRepository> repository_;
    std::shared_ptr<MonotonicClock const> monotonic_;
    std::shared_ptr<WallClock const> wall_;
    std::mutex session_mutex_;
    std::shared_ptr<BatchApprovalSession> session_;
};

} // namespace brinkel
