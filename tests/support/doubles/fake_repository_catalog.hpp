#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "domain/repository_catalog.hpp"
#include "domain/repository_pin_store.hpp"

namespace brinkel::testing {

// A catalogue that answers from its fields. `generation` is the sign-in session; a test
// moves it to play a sign-out, or sets `sign_out_on_listing` to move it during a listing.
class FakeRepositoryCatalog final : public RepositoryCatalog {
public:
    Result<std::uint64_t> session_epoch(std::string_view org_name) override;
    Status check_session_epoch(std::uint64_t epoch) override;
    Result<std::vector<CatalogRepository>> list_repositories(RepositoryScopeDto const& scope) override;
    Result<CatalogBranchList> list_branches(RepositoryScopeDto const& scope, std::string_view repository_id,
                                            std::optional<std::string_view> default_branch) override;

    std::atomic<std::uint64_t> generation{1};
    Result<std::vector<CatalogRepository>> repositories = std::vector<CatalogRepository>{};
    Result<CatalogBranchList> branches = CatalogBranchList{};
    bool sign_out_on_listing = false;

    std::mutex mutex;
    int listings = 0;
    std::vector<std::optional<std::string>> branch_defaults; // one per list_branches call
};

// Pins kept in a map; `load_failure` plays a store that cannot be read.
class InMemoryRepositoryPinStore final : public RepositoryPinStore {
public:
    RepositoryPins load_repository_pins(RepositoryScopeDto const& scope) override;
    bool save_repository_pins(RepositoryScopeDto const& scope, std::vector<std::string> const& ids) override;

    std::optional<AppError> load_failure;
    bool writable = true;
    std::map<std::string, std::vector<std::string>> stored; // by account id, org id and project id
    int loads = 0;
    int saves = 0;
};

} // namespace brinkel::testing
