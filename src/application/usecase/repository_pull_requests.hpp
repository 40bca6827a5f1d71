#pragma once

#include <string_view>
#include <vector>

#include "application/usecase/repository_use_case.hpp"
#include "domain/pr_list_reader.hpp"
#include "support/result.hpp"

namespace brinkel {

// The active pull requests of one repository of the scope. The repository id is passed on as
// received, not looked up in the snapshot; a list fetched under an ended session is refused.
Result<std::vector<PullRequest>> list_scope_repository_pull_requests(RepositoryUseCase& repositories,
                                                                     PrListReader& pull_requests,
                                                                     RepositoryScopeDto const& scope,
                                                                     std::string_view repo_id, PrListFilter filter);

} // namespace brinkel
