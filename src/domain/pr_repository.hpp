#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "domain/pr_changes.hpp"
#include "domain/pr_completion.hpp"
#include "domain/pr_repository_enums.hpp"
#include "domain/pr_thread.hpp"
#include "domain/pull_request.hpp"
#include "domain/reviewer_identity.hpp"
#include "support/result.hpp"

namespace brinkel {

// The one way to pull request data. One object serves every command task at once, so
// implementations are safe to call from several threads, each operation concurrently
// with any other. Texts are borrowed for the call. The declaration order is the slot
// order both implementations follow.
class PrRepository {
public:
    virtual ~PrRepository() = default;

    // The active pull requests of one repository, in the service's order, without repeats.
    virtual Result<std::vector<PullRequest>> list_repository_pull_requests(
        std::string_view org, std::string_view project, std::string_view repo_id, PrListFilter filter) = 0;

    virtual Result<ReviewerIdentity> resolve_reviewer(
        std::string_view account_id, std::string_view org, std::string_view project) = 0;
    // Fails with ADO_UNAUTHORIZED once the sign-in behind the identity is no longer current.
    virtual Status verify_reviewer_session(ReviewerIdentity const& reviewer) = 0;
    virtual Result<PullRequest> get_pull_request_for_batch(
        ReviewerIdentity const& reviewer, std::string_view repo_id, std::uint32_t pr_id) = 0;
    virtual Status approve_pull_request(ReviewerIdentity const& reviewer, PullRequest const& pull_request) = 0;

    virtual Result<std::vector<PullRequest>> list_pull_requests(
        std::string_view org, std::string_view project, PrListFilter filter) = 0;
    // Bypasses whatever a decorator keeps; by default a plain list.
    virtual Result<std::vector<PullRequest>> refresh_pull_requests(
        std::string_view org, std::string_view project, PrListFilter filter);

    virtual Result<PullRequest> get_pull_request(std::string_view org, std::string_view repo_id, std::uint32_t pr_id) = 0;
    // The same read as get_pull_request, never answered from a cache.
    virtual Result<PullRequest> get_pull_request_fresh(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id) = 0;

    virtual Result<CompletionReadiness> get_completion_readiness(std::string_view org, std::string_view project,
        std::string_view repo_id, std::uint32_t pr_id, std::string_view expected_source_commit_id) = 0;

    virtual Result<ChangedFileSet> list_changed_files(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id) = 0;
    virtual Result<FileDiff> get_file_diff(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view path) = 0;

    virtual Status vote_pull_request(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, ReviewerVote vote) = 0;

    virtual Status create_thread(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view content) = 0;
    virtual Result<std::vector<PrThread>> list_threads(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id) = 0;
    virtual Status reply_to_thread(std::string_view org, std::string_view repo_id, std::uint32_t pr_id,
        std::uint32_t thread_id, std::uint32_t parent_comment_id, std::string_view content) = 0;

    virtual Result<CompletionResult> complete_pull_request(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, CompletionOptions const& options) = 0;

    // Called after every change a user makes; by default there is nothing to forget.
    virtual Status invalidate_pull_requests(std::string_view org, std::optional<std::uint32_t> pr_id);
};

} // namespace brinkel
