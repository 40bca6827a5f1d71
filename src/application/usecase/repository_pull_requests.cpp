/*
 * Lists one repository's pull requests between two looks at the session: the scope check yields an
 * epoch, and the list is returned only if that epoch still holds after the fetch.
 */
#include "application/usecase/repository_pull_requests.hpp"

#include "application/usecase/input_checks.hpp"

namespace brinkel {

Result<std::vector<PullRequest>> list_scope_repository_pull_requests(RepositoryUseCase& repositories,
                                                                     PrListReader& pull_requests,
                                                                     RepositoryScopeDto const& scope,
                                                                     std::string_view repo_id, PrListFilter filter)
{
    auto const epoch = TRY(repositories.open_repository_scope(scope));
    // A blank scope text was already answered as unauthorized by the call above.
    TRY(require_not_blank(scope.org_name, "org"));
    TRY(require_not_blank(scope.project_id, "project"));
    TRY(require_not_blank(repo_id, "repoId"));
    auto listed = TRY(pull_requests.list_repository_pull_requests(scope.org_name, scope.project_id, repo_id, filter));
    TRY(repositories.catalog().check_session_epoch(epoch));
    return listed;
}

} // namespace brinkel
