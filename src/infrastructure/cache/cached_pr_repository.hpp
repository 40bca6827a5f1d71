#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "domain/pr_repository.hpp"
#include "infrastructure/cache/cache_manager.hpp"

namespace brinkel::cache {

// The pull request repository every service holds: the project list, one pull request's
// detail and its changed files come from the encrypted cache while fresh, and from any
// stored copy while the network is offline. Each organisation has an invalidation
// generation; a result fetched before an invalidation is neither stored nor offered
// offline after it. Everything else passes straight through.
//
// Lock order: a list's read gate, then the generation lock, then the cache manager's; only a
// list's read gate is held across a network call.
class CachedPrRepository final : public PrRepository {
public:
    CachedPrRepository(std::shared_ptr<PrRepository> inner, std::shared_ptr<CacheManager> cache);

    Result<std::vector<PullRequest>> list_repository_pull_requests(
        std::string_view org, std::string_view project, std::string_view repo_id, PrListFilter filter) override;
    Result<ReviewerIdentity> resolve_reviewer(
        std::string_view account_id, std::string_view org, std::string_view project) override;
    Status verify_reviewer_session(ReviewerIdentity const& reviewer) override;
    Result<PullRequest> get_pull_request_for_batch(
        ReviewerIdentity const& reviewer, std::string_view repo_id, std::uint32_t pr_id) override;
    Status approve_pull_request(ReviewerIdentity const& reviewer, PullRequest const& pull_request) override;
    Result<std::vector<PullRequest>> list_pull_requests(
        std::string_view org, std::string_view project, PrListFilter filter) override;
    Result<std::vector<PullRequest>> refresh_pull_requests(
        std::string_view org, std::string_view project, PrListFilter filter) override;
    // A fresh stored list is read in place, without building its records.
    Result<std::unique_ptr<PullRequestListing const>> pull_request_listing(
        std::string_view org, std::string_view project, PrListFilter filter) override;
    Result<PullRequest> get_pull_request(std::string_view org, std::string_view repo_id, std::uint32_t pr_id) override;
    Result<PullRequest> get_pull_request_fresh(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id) override;
    Result<CompletionReadiness> get_completion_readiness(std::string_view org, std::string_view project,
        std::string_view repo_id, std::uint32_t pr_id, std::string_view expected_source_commit_id) override;
    Result<ChangedFileSet> list_changed_files(std::string_view org, std::string_view repo_id, std::uint32_t pr_id) override;
    Result<FileDiff> get_file_diff(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view path) override;
    Status vote_pull_request(std::string_view org, std::string_view repo_id, std::uint32_t pr_id, ReviewerVote vote) override;
    Status create_thread(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view content) override;
    Result<std::vector<PrThread>> list_threads(std::string_view org, std::string_view repo_id, std::uint32_t pr_id) override;
    Status reply_to_thread(std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::uint32_t thread_id,
                           std::uint32_t parent_comment_id, std::string_view content) override;
    Result<CompletionResult> complete_pull_request(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, CompletionOptions const& options) override;
    // Forgets every list, detail and changed-files entry of the organisation, whatever the id.
    Status invalidate_pull_requests(std::string_view org, std::optional<std::uint32_t> pr_id) override;

private:
    template <class T, class Fetch, class Decode, class Encode>
    Result<T> guarded_read(std::string_view org, std::string const& key, Fetch&& fetch, Decode&& decode, Encode&& encode);

    // Raises the organisation's generation and deletes (or expires) the prefixes, under one lock.
    void invalidate_org_cache_prefixes(std::string_view org, std::initializer_list<std::string_view> prefixes,
                                       void (CacheManager::*forget)(std::string_view) = &CacheManager::invalidate_prefix);

    std::uint64_t generation_locked(std::string_view org) const;
    // Where a list's refresh started: the organisation's generation, the part of it raised by
    // anything but the refreshes of lists, and the refreshes of this one list.
    struct RefreshStart {
        std::uint64_t generation = 0;
        std::uint64_t data_generation = 0;
        std::uint64_t refreshes = 0;
    };
    // Where the refresh that started at `start` stands: it may still store its answer under `key`;
    // a later refresh of the same list alone came after it, and settles the row; or the
    // organisation was invalidated meanwhile.
    enum class RefreshStanding { current, overtaken, invalidated };
    RefreshStanding refresh_standing_locked(std::string_view org, std::string const& key, RefreshStart const& start) const;
    // What `fetched` is stored as, if the organisation is still at `captured`.
    template <class T, class Encode>
    std::optional<std::string> payload_while_current(
        std::string_view org, std::uint64_t captured, std::string_view key, Result<T> const& fetched, Encode& encode);
    void remember_workspace(std::string_view org, std::string_view project);
    // Held by one read of the list at a time: a read that comes while the same list is being
    // fetched takes that answer instead of asking the service again, from the cache when the
    // fetch succeeded, as the same failure when it did not.
    struct ListReadGate {
        std::mutex reading;
        // Fetches finished under the gate, and how the last one failed; both kept under `reading`,
        // the count also read before it is taken.
        std::atomic<std::uint64_t> fetches{0};
        std::optional<AppError> last_failure;
    };
    std::shared_ptr<ListReadGate> list_read_gate(std::string const& key);

    std::shared_ptr<PrRepository> inner_;
    std::shared_ptr<CacheManager> cache_;
    mutable std::mutex generations_mutex_;
    std::unordered_map<std::string, std::uint64_t> org_generations_;
    // The raises of each organisation's generation other than by a list's refresh, and the
    // refreshes of each list, by key.
    std::unordered_map<std::string, std::uint64_t> org_data_generations_;
    std::unordered_map<std::string, std::uint64_t> list_refreshes_;
    std::mutex list_gates_mutex_;
    std::unordered_map<std::string, std::shared_ptr<ListReadGate>> list_gates_;
};

} // namespace brinkel::cache
