#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "domain/current_account_reader.hpp"
#include "domain/pr_cache_invalidator.hpp"
#include "domain/pr_completer.hpp"
#include "domain/pr_detail_reader.hpp"
#include "domain/pr_review_writer.hpp"
#include "support/result.hpp"
#include "support/utc_instant.hpp"
#include "support/wall_clock.hpp"

namespace brinkel {

// One pull request with the signed-in user's id, which decides myVote and awaitingMyVote.
struct SignedInPullRequest {
    PullRequest pull_request;
    std::string user_id;
};

struct PrThreadListing {
    std::vector<PrThread> threads;
    UtcInstant fetched_at{}; // when the threads had arrived
};

struct AppliedVote {
    ReviewerVote vote = ReviewerVote::no_vote;
    UtcInstant updated_at{}; // the local clock's, not the service's
};

// The roles of the pull request data that the review uses; the program's one repository
// plays them all.
struct PrReviewRoles {
    std::shared_ptr<PrDetailReader> details;
    std::shared_ptr<PrReviewWriter> reviews;
    std::shared_ptr<PrCompleter> completions;
    std::shared_ptr<PrCacheInvalidator> caches;
};

// The review use cases of one pull request: detail, files, diff, discussion, vote and
// completion. Each checks its arguments in a fixed order, the first failure answering
// before anything is sent; values that pass go on exactly as received. Every change a
// user makes drops the organisation's cached lists and details once it has succeeded.
class PrReviewService {
public:
    PrReviewService(PrReviewRoles roles, std::shared_ptr<CurrentAccountReader> accounts,
                    std::shared_ptr<WallClock const> clock);

    // The pull request is read before the account, so a cached detail still answers
    // ADO_UNAUTHORIZED once nobody is signed in.
    Result<SignedInPullRequest> get_pull_request(std::string_view org, std::string_view repo_id, std::uint32_t pr_id);
    Result<SignedInPullRequest> get_pull_request_fresh(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id);
    Result<ChangedFileSet> list_changed_files(std::string_view org, std::string_view repo_id, std::uint32_t pr_id);
    Result<FileDiff> get_file_diff(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view path);

    Result<PrThreadListing> list_threads(std::string_view org, std::string_view repo_id, std::uint32_t pr_id);
    // The comment is posted without its surrounding white space.
    Status comment_pull_request(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view content);
    Status reply_pr_thread(std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::uint32_t thread_id,
                           std::uint32_t parent_comment_id, std::string_view content);

    Result<AppliedVote> vote_pull_request(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, ReviewerVote vote);

    Result<CompletionReadiness> get_completion_readiness(std::string_view org, std::string_view project,
        std::string_view repo_id, std::uint32_t pr_id, std::string_view expected_source_commit_id);
    // The commit id must be 40 hex digits once trimmed, and the trimmed id is what is sent:
    // surrounding blanks would make the service refuse a commit the user did see. A second
    // completion of the same pull request while one runs is PR_COMPLETE_IN_PROGRESS.
    Result<CompletionResult> complete_pull_request(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, CompletionOptions options);

private:
    // Organisation, repository id and pull request id, byte for byte as received.
    using CompletionKey = std::tuple<std::string, std::string, std::uint32_t>;

    Result<SignedInPullRequest> with_user_id(Result<PullRequest> read);
    void forget_cached(std::string_view org, std::uint32_t pr_id);
    bool claim_completion(CompletionKey const& key);
    void release_completion(CompletionKey const& key);

    PrReviewRoles roles_;
    std::shared_ptr<CurrentAccountReader> accounts_;
    std::shared_ptr<WallClock const> clock_;
    // Held only while the set is read or changed, never across a request.
    std::mutex completions_mutex_;
    std::set<CompletionKey> completions_in_progress_;
};

// Without a clock the system's is used.
std::shared_ptr<PrReviewService> new_pr_review_service(PrReviewRoles roles,
                                                       std::shared_ptr<CurrentAccountReader> accounts,
                                                       std::shared_ptr<WallClock const> clock = nullptr);

// 40 ASCII hex digits, either case, after trimming Unicode white space.
bool is_full_commit_id(std::string_view text);

} // namespace brinkel
