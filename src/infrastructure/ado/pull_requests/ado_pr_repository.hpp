#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "domain/pr_repository.hpp"
#include "infrastructure/ado/client.hpp"
#include "infrastructure/ado/request_authorizer.hpp"
#include "infrastructure/ado/signed_in_user.hpp"

namespace brinkel::ado {

// The pull request repository over the Azure DevOps REST API. Every text put into a
// request path is percent-encoded; comments, votes, completion and the batch steps are
// sent once, since a retried write may land twice.
class AdoPrRepository final : public PrRepository {
public:
    // `user_id` is shared with the account repository, which reads the profile at sign-in.
    AdoPrRepository(AdoClientConfig config, std::shared_ptr<RequestAuthorizer> authorizer,
                    std::shared_ptr<SignedInUserId> user_id = std::make_shared<SignedInUserId>());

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

    // The signed-in user's profile id, fetched once per sign-in session: a new session
    // generation drops it, so no list or vote ever uses the previous account's id.
    Result<std::string> fetch_current_user_id(std::string_view org);
    // The file's text at the commit; empty for no commit or a file missing there.
    Result<std::string> fetch_file_content_at_commit(
        std::string_view org, std::string_view repo_id, std::string_view path, std::string_view commit_id);

private:
    Result<PullRequest> read_pull_request(std::string_view org, std::string_view repo_id, std::uint32_t pr_id,
                                          std::string authorization);

    AdoClientConfig config_;
    std::shared_ptr<RequestAuthorizer> authorizer_;
    std::shared_ptr<SignedInUserId> user_id_;
};

} // namespace brinkel::ado
