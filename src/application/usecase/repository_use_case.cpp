/*
 * Answers for one scope which repositories it has, and their details, URLs and branches. These
 * commands start with open_repository_scope, which ties the scope to the signed-in account and
 * yields a session epoch. list_repositories stores its result in snapshot_ under that epoch, and
 * the other lookups search only there, so a scope must be listed before anything in it can be
 * found. The epoch is checked again before a result is returned, which discards work overtaken by
 * a change of session.
 */
#include "application/usecase/repository_use_case.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "domain/repository_ids.hpp"
#include "domain/white_space.hpp"

namespace brinkel {

namespace {

AppError unauthorized() { return AppError(AppErrorKind::ado_unauthorized); }

// A listing that failed for a passing reason leaves the last one usable.
bool keeps_last_listing(AppError const& error)
{
    switch (error.kind()) {
    case AppErrorKind::ado_rate_limited:
    case AppErrorKind::ado_server_error:
    case AppErrorKind::network_offline: return true;
    // Other failures, ado_unauthorized among them, make list_repositories drop the stored listing.
    default: return false;
    }
}

} // namespace

std::size_t RepositoryScopeHash::operator()(RepositoryScopeDto const& scope) const
{
    std::hash<std::string> hash;
    std::size_t seed = 0;
    // Mixing in the shifted seed makes the position of each text count; a bare XOR would cancel
    // out two equal texts. Equal scopes must hash alike, so only fields that the scope's equality
    // compares may be added here.
    for (auto const* text : {&scope.account_id, &scope.org_id, &scope.org_name, &scope.project_id})
        seed ^= hash(*text) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

RepositoryUseCase::RepositoryUseCase(std::shared_ptr<CurrentAccountReader> accounts,
                                     std::shared_ptr<RepositoryCatalog> catalog,
                                     std::shared_ptr<RepositoryPinStore> pins)
    : accounts_(std::move(accounts)), catalog_(std::move(catalog)), pins_(std::move(pins))
{
}

Result<std::uint64_t> RepositoryUseCase::open_repository_scope(RepositoryScopeDto const& scope)
{
    for (auto const* text : {&scope.account_id, &scope.org_id, &scope.org_name, &scope.project_id}) {
        if (is_blank(*text))
            return std::unexpected(unauthorized());
    }
    // The epoch is taken before the account is read and checked again at the end. Taken
    // afterwards, it could pair an old account with a new session unnoticed.
    auto const epoch = TRY(catalog_->session_epoch(scope.org_name));
    auto const account = TRY(accounts_->get_account());
    // Nobody signed in and somebody else signed in get the same answer.
    if (!account || account->id != scope.account_id)
        return std::unexpected(unauthorized());
    // The project is not checked here: the catalogue checks every repository against it.
    bool const member = std::ranges::any_of(account->organizations, [&](Organization const& organization) {
        // Name and id must match in the same organisation; a known name with another id is
        // refused.
        return organization.name == scope.org_name && organization.id == scope.org_id;
    });
    if (!member)
        return std::unexpected(unauthorized());
    TRY(catalog_->check_session_epoch(epoch));
    return epoch;
}

std::optional<CatalogRepository> RepositoryUseCase::find_in_snapshot(RepositoryScopeDto const& scope,
                                                                     std::uint64_t epoch, std::string_view normal_id)
{
    std::lock_guard lock(snapshot_mutex_);
    auto const entry = snapshot_.find(scope);
    // An entry made under epoch 3 and asked for under epoch 4 counts as missing. It is not erased
    // here; the next successful listing replaces it.
    if (entry == snapshot_.end() || entry->second.epoch != epoch)
        return std::nullopt;
    for (auto const& repository : entry->second.repositories) {
        // An exact comparison, so the stored ids must be in the form that normalize_guid produces.
        if (repository.id == normal_id)
            return repository;
    }
    return std::nullopt;
}

Result<CatalogRepository> RepositoryUseCase::lookup_repository_detail(RepositoryScopeDto const& scope,
                                                                      std::string_view repo_id)
{
    auto const epoch = TRY(open_repository_scope(scope));
    // A malformed id is a bad request, answered before the snapshot is searched.
    auto const normal_id = normalize_guid(repo_id);
    if (!normal_id)
        return std::unexpected(AppError::ado_bad_request("repository.detail"));
    auto found = find_in_snapshot(scope, epoch, *normal_id);
    if (!found)
        return std::unexpected(AppError::ado_not_found("Repository"));
    TRY(catalog_->check_session_epoch(epoch));
    return std::move(*found);
}

Result<std::string> RepositoryUseCase::lookup_repository_url(RepositoryScopeDto const& scope,
                                                            std::string_view repo_id, RepositoryUrlKind kind)
{
    auto repository = TRY(lookup_repository_detail(scope, repo_id));
    std::optional<std::string> url;
    if (kind == RepositoryUrlKind::web)
        url = std::move(repository.web_url);
    else if (!repository.is_disabled && !repository.is_in_maintenance)
        url = std::move(repository.clone_url);
    // A clone URL withheld because of the flags and a URL the repository lacks end in the same
    // error.
    if (!url)
        return std::unexpected(AppError::ado_bad_request("repository.url"));
    return std::move(*url);
}

Result<std::vector<CatalogRepository>> RepositoryUseCase::list_repositories(RepositoryScopeDto const& scope)
{
    auto const epoch = TRY(open_repository_scope(scope));
    // Not wrapped in TRY: a failed listing must also pass the epoch check and then decide whether
    // the stored one survives.
    auto listed = catalog_->list_repositories(scope);
    // The re-check wins over the listing: nothing fetched under an ended session is kept.
    TRY(catalog_->check_session_epoch(epoch));
    std::lock_guard lock(snapshot_mutex_);
    if (listed) {
        // Stores a copy, since the listing itself is still to be returned.
        snapshot_.insert_or_assign(scope, RepositorySnapshotEntry{*listed, epoch});
    } else if (!keeps_last_listing(listed.error())) {
        // After an offline failure, by contrast, the caller gets the error while lookups under the
        // same epoch still find the earlier repositories.
        snapshot_.erase(scope);
    }
    return listed;
}

Result<CatalogBranchList> RepositoryUseCase::list_repository_branches(RepositoryScopeDto const& scope,
                                                                      std::string_view repo_id)
{
    auto const epoch = TRY(open_repository_scope(scope));
    auto const normal_id = normalize_guid(repo_id);
    if (!normal_id)
        return std::unexpected(AppError::ado_bad_request("repository.branches"));
    auto const repository = find_in_snapshot(scope, epoch, *normal_id);
    if (!repository)
        return std::unexpected(AppError::ado_not_found("Repository"));
    // Only the disabled flag stops the request; a repository in maintenance is still asked for its
    // branches.
    if (repository->is_disabled)
        return std::unexpected(AppError::ado_bad_request("repository.branches"));
    // The view points into the local copy of the repository, which outlives the call below.
    std::optional<std::string_view> default_branch;
    if (repository->default_branch)
        default_branch = *repository->default_branch;
    auto listed = catalog_->list_branches(scope, *normal_id, default_branch);
    // If the epoch has ended, its error replaces the listing's result, whether that succeeded or
    // failed.
    TRY(catalog_->check_session_epoch(epoch));
    return listed;
}

void RepositoryUseCase::forget_repository_scopes(std::optional<std::string_view> org_name)
{
    // No name matches every scope, whereas an empty name matches only scopes whose org_name is
    // empty.
    auto const forgotten = [&](RepositoryScopeDto const& scope) { return !org_name || scope.org_name == *org_name; };
    {
        // The inner block releases this lock before the pin memory is locked, so the two are not
        // held together here.
        std::lock_guard lock(snapshot_mutex_);
        std::erase_if(snapshot_, [&](auto const& entry) { return forgotten(entry.first); });
    }
    std::lock_guard lock(pin_memory_mutex_);
    std::erase_if(pin_memory_, [&](auto const& entry) { return forgotten(entry.first); });
}

} // namespace brinkel
