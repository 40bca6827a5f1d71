#pragma once

#include <memory>

#include "domain/repository_catalog.hpp"
#include "infrastructure/ado/client.hpp"
#include "infrastructure/ado/request_authorizer.hpp"

namespace brinkel::ado {

// Responses of a branch page are read to this many bytes at most.
inline constexpr std::size_t branch_page_body_limit = 2'097'152;
inline constexpr int max_branch_pages = 5;
inline constexpr std::size_t max_listed_branches = 5'000;

// The repositories and branches of a project over the Azure DevOps REST API. Every answer is
// checked entry by entry; a result fetched under a sign-in that ended meanwhile is refused.
class AdoRepositoryCatalog final : public RepositoryCatalog {
public:
    AdoRepositoryCatalog(AdoClientConfig client, std::shared_ptr<RequestAuthorizer> session)
        : client_(std::move(client)), session_(std::move(session))
    {
    }

    Result<std::uint64_t> session_epoch(std::string_view org_name) override;
    Status check_session_epoch(std::uint64_t epoch) override;
    Result<std::vector<CatalogRepository>> list_repositories(RepositoryScopeDto const& scope) override;
    Result<CatalogBranchList> list_branches(RepositoryScopeDto const& scope, std::string_view repository_id,
                                            std::optional<std::string_view> default_branch) override;

private:
    AdoClientConfig client_;
    std::shared_ptr<RequestAuthorizer> session_;
};

} // namespace brinkel::ado
