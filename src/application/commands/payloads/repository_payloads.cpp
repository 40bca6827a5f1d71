/*
 * Copies catalog records into the answers of the repository commands. The two list builders write
 * the fetch time as RFC 3339 text and convert their items one by one, in order, with the
 * single-item functions here. The summary reduces the web and clone addresses to flags, while the
 * detail passes them on.
 */
#include "application/commands/payloads/repository_payloads.hpp"

#include "support/rfc3339.hpp"

namespace brinkel::commands {

RepositorySummaryDto repository_summary_dto_from_repository(CatalogRepository const& repository)
{
    // Designated initializers must follow the members' declaration order. A member added to the
    // struct but not here still compiles and keeps its default.
    return {
        .id = repository.id,
        .name = repository.name,
        .project_id = repository.project_id,
        .project_name = repository.project_name,
        .default_branch = repository.default_branch,
        .is_disabled = repository.is_disabled,
        .is_in_maintenance = repository.is_in_maintenance,
        .can_open_web = repository.web_url.has_value(),
        .can_copy_clone_url
        = repository.clone_url.has_value() && !repository.is_disabled && !repository.is_in_maintenance,
    };
}

RepositoryListDto repository_list_dto(std::span<CatalogRepository const> repositories, UtcInstant fetched_at)
{
    RepositoryListDto dto{.repositories = {}, .fetched_at = format_rfc3339_utc(fetched_at)};
    // Each repository yields exactly one summary, so the final size is known; an empty span gives
    // an empty list.
    dto.repositories.reserve(repositories.size());
    for (auto const& repository : repositories)
        dto.repositories.push_back(repository_summary_dto_from_repository(repository));
    return dto;
}

RepositoryDetailDto build_repository_detail_record(CatalogRepository const& repository)
{
    // The addresses pass through whatever the state, so a disabled repository can have a clone_url
    // here while its summary's can_copy_clone_url is false.
    return {
        .id = repository.id,
        .name = repository.name,
        .project_id = repository.project_id,
        .project_name = repository.project_name,
        .default_branch = repository.default_branch,
        .is_disabled = repository.is_disabled,
        .is_in_maintenance = repository.is_in_maintenance,
        .web_url = repository.web_url,
        .clone_url = repository.clone_url,
    };
}

BranchDto branch_dto_from_branch(CatalogBranch const& branch)
{
    return {
        .name = branch.name,
        .object_id = branch.object_id,
        .is_default = branch.is_default,
        .is_locked = branch.is_locked,
    };
}

BranchListDto branch_list_dto(CatalogBranchList const& list, UtcInstant fetched_at)
{
    // The truncated flag is taken over from the catalog list, not worked out from the number of
    // branches.
    BranchListDto dto{.branches = {}, .fetched_at = format_rfc3339_utc(fetched_at), .truncated = list.truncated};
    dto.branches.reserve(list.branches.size());
    for (auto const& branch : list.branches)
        dto.branches.push_back(branch_dto_from_branch(branch));
    return dto;
}

} // namespace brinkel::commands
