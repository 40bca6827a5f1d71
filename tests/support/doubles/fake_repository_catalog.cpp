/*
 * Serves repositories and branches from fields the test fills in, and repository pins from a map.
 * A caller that reads the session epoch before a listing and checks it afterwards fails the check
 * if the listing moved the generation. The listings take a lock; the pin store does not.
 */
#include "tests/support/doubles/fake_repository_catalog.hpp"

namespace brinkel::testing {

namespace {

std::string stored_key(RepositoryScopeDto const& scope)
{
    // The line breaks keep the ids apart: "a", "bc" and "ab", "c" would otherwise run together
    // into the same key.
    return scope.account_id + "\n" + scope.org_id + "\n" + scope.project_id;
}

} // namespace

Result<std::uint64_t> FakeRepositoryCatalog::session_epoch(std::string_view) { return generation.load(); }

Status FakeRepositoryCatalog::check_session_epoch(std::uint64_t epoch)
{
    if (epoch != generation.load())
        return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    return {};
}

Result<std::vector<CatalogRepository>> FakeRepositoryCatalog::list_repositories(RepositoryScopeDto const&)
{
    std::lock_guard lock(mutex);
    ++listings;
    // The listing still succeeds, but an epoch of 1 taken before it no longer matches the
    // generation, now 2, so check_session_epoch() answers ado_unauthorized.
    if (sign_out_on_listing)
        ++generation;
    return repositories;
}

Result<CatalogBranchList> FakeRepositoryCatalog::list_branches(RepositoryScopeDto const&, std::string_view,
                                                               std::optional<std::string_view> default_branch)
{
    std::lock_guard lock(mutex);
    branch_defaults.push_back(default_branch ? std::optional<std::string>(*default_branch) : std::nullopt);
    if (sign_out_on_listing)
        ++generation;
    return branches;
}

RepositoryPins InMemoryRepositoryPinStore::load_repository_pins(RepositoryScopeDto const& scope)
{
    ++loads;
    // A failed load is counted too and carries false with the error, while a scope without pins
    // carries true and no error.
    if (load_failure)
        return RepositoryPins{{}, false, load_failure};
    auto const found = stored.find(stored_key(scope));
    if (found == stored.end())
        return RepositoryPins{{}, true, std::nullopt};
    return RepositoryPins{found->second, true, std::nullopt};
}

bool InMemoryRepositoryPinStore::save_repository_pins(RepositoryScopeDto const& scope,
                                                      std::vector<std::string> const& ids)
{
    ++saves;
    // A refused save is counted but leaves the stored pins as they were.
    if (!writable)
        return false;
    stored[stored_key(scope)] = ids;
    return true;
}

} // namespace brinkel::testing
