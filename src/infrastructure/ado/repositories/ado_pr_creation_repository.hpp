/*
 * Adapts the pull request creation interface of the domain to Azure DevOps. The flow starts with
 * load_repository, which yields the PrCreationContext that the other public operations take, so
 * scope, repository and sign-in generation travel with the caller instead of being stored here.
 * The object itself holds only the client configuration and the shared authorizer.
 */
#pragma once

#include <memory>

#include "domain/pr_creation_repository.hpp"
#include "infrastructure/ado/client.hpp"
#include "infrastructure/ado/request_authorizer.hpp"

namespace brinkel::ado {

// In bytes: 2 * 1024 * 1024, which is 2 MiB.
inline constexpr std::size_t pr_creation_body_limit = 2'097'152;
inline constexpr int max_pr_creation_pages = 10;
inline constexpr std::size_t pr_creation_page_size = 100;

// Pull request creation over the Azure DevOps REST API. Every reading request is tied to the
// sign-in of its context before and after it is sent; the creation is sent once, never
// through the retrying send.
class AdoPrCreationRepository final : public PrCreationRepository {
public:
    AdoPrCreationRepository(AdoClientConfig client, std::shared_ptr<RequestAuthorizer> session)
        : client_(std::move(client)), session_(std::move(session))
    {
    }

    Result<PrCreationContext> load_repository(RepositoryScopeDto const& scope, std::string_view repository_id) override;
    Status check_session_epoch(PrCreationContext const& context) override;
    Result<PrCreationBranchPage> search_branches(PrCreationContext const& context, std::string_view search,
                                                 std::optional<std::string> continuation_token) override;
    // An empty optional inside a successful result is a different answer from an error, so callers
    // have to test both layers.
    Result<std::optional<PrCreationBranch>> find_branch(PrCreationContext const& context,
                                                        std::string_view ref_name) override;
    Result<std::vector<PrCreationPrRef>> list_active_pull_requests_for_refs(PrCreationContext const& context,
        std::string_view source_ref_name, std::string_view target_ref_name) override;
    Result<std::uint32_t> compare_commits(PrCreationContext const& context, std::string_view source_commit_id,
                                          std::string_view target_commit_id) override;
    // Returns an outcome of its own type rather than a Result, so callers can't handle it with the
    // error path used for the reads.
    PrCreationOutcome create_pull_request(PrCreationContext const& context, PrCreationRequest const& request) override;

private:
    // Keeps the continuation token beside the parsed body, since a caller that pages needs both
    // from one response.
    struct Answer {
        nlohmann::json body;
        std::optional<std::string> continuation_token;
    };
    Result<Answer> authorised_get(PrCreationContext const& context, std::string url);
    Result<PrCreationBranchPage> branch_page(PrCreationContext const& context, std::string_view filter,
                                             std::string_view contains, std::optional<std::string> const& token);

    AdoClientConfig client_;
    std::shared_ptr<RequestAuthorizer> session_;
};

} // namespace brinkel::ado
