#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "domain/repository_scope_dto.hpp"
#include "domain/catalog_records.hpp"
#include "support/result.hpp"

namespace brinkel {

// The repository subsystem's only way to Azure DevOps. Shared between tasks; it keeps no
// state between calls.
class RepositoryCatalog {
public:
    virtual ~RepositoryCatalog() = default;

    // The sign-in generation of the organisation, kept by a caller across a longer stretch
    // of work and checked at its end.
    virtual Result<std::uint64_t> session_epoch(std::string_view org_name) = 0;
    // ADO_UNAUTHORIZED once a sign-out has moved the generation on.
    virtual Status check_session_epoch(std::uint64_t epoch) = 0;
    // In the service's order; never a partial list.
    virtual Result<std::vector<CatalogRepository>> list_repositories(RepositoryScopeDto const& scope) = 0;
    // `default_branch` is a full ref name, compared byte for byte.
    virtual Result<CatalogBranchList> list_branches(RepositoryScopeDto const& scope, std::string_view repository_id,
        std::optional<std::string_view> default_branch) = 0;
};

} // namespace brinkel
