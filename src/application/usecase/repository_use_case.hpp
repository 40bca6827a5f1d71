#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "domain/catalog_records.hpp"
#include "domain/current_account_reader.hpp"
#include "domain/repository_catalog.hpp"
#include "domain/repository_pin_store.hpp"
#include "domain/repository_scope_dto.hpp"
#include "support/result.hpp"

namespace brinkel {

enum class RepositoryUrlKind : std::uint8_t {
    web,   // whatever the repository's flags say
    clone, // only for a repository neither disabled nor in maintenance
};

// The four scope texts exactly as received: a scope differing in one byte is another scope.
struct RepositoryScopeHash {
    std::size_t operator()(RepositoryScopeDto const& scope) const;
};

// The last listing of one scope, with the session epoch it was made under.
struct RepositorySnapshotEntry {
    std::vector<CatalogRepository> repositories;
    std::uint64_t epoch = 0;
};

using RepositorySnapshot = std::unordered_map<RepositoryScopeDto, RepositorySnapshotEntry, RepositoryScopeHash>;

// Behind the repository commands: the scope check against the signed-in account, the
// in-memory copy of each scope's last listing, and the pins. Only a listing of the same
// scope under the current sign-in makes a repository findable. No lock is held across a
// remote call, except the pin gate, which the pin operations and sign-out hold throughout.
class RepositoryUseCase {
public:
    RepositoryUseCase(std::shared_ptr<CurrentAccountReader> accounts, std::shared_ptr<RepositoryCatalog> catalog,
                      std::shared_ptr<RepositoryPinStore> pins);

    // The session epoch under which a command then works; ADO_UNAUTHORIZED for a blank scope
    // text or a scope that is not the signed-in account's organisation.
    Result<std::uint64_t> open_repository_scope(RepositoryScopeDto const& scope);
    // ADO_BAD_REQUEST "repository.detail" for an id that is not a GUID; ADO_NOT_FOUND
    // "Repository" when no current listing of the scope holds it.
    Result<CatalogRepository> lookup_repository_detail(RepositoryScopeDto const& scope, std::string_view repo_id);
    // ADO_BAD_REQUEST "repository.url" when the repository has no URL of the kind.
    Result<std::string> lookup_repository_url(RepositoryScopeDto const& scope, std::string_view repo_id,
                                              RepositoryUrlKind kind);

    // Always from the network; the only writer of the snapshot.
    Result<std::vector<CatalogRepository>> list_repositories(RepositoryScopeDto const& scope);
    Result<CatalogBranchList> list_repository_branches(RepositoryScopeDto const& scope, std::string_view repo_id);

    Result<RepositoryPins> get_repository_pins(RepositoryScopeDto const& scope);
    Result<RepositoryPins> set_repository_pin(RepositoryScopeDto const& scope, std::string_view repo_id, bool pinned);

    // The listings and then the pins of every scope of the organisation (byte for byte), or
    // of every scope. The caller holds the pin gate.
    void forget_repository_scopes(std::optional<std::string_view> org_name);

    // Guards no data: held for their whole run by the pin operations and by sign-out, so
    // that a pin change and a sign-out never interleave.
    std::mutex& pin_gate() { return pin_gate_; }
    RepositoryCatalog& catalog() const { return *catalog_; }

private:
    // A copy of the repository from the scope's entry, only when that entry was made under
    // `epoch`.
    std::optional<CatalogRepository> find_in_snapshot(RepositoryScopeDto const& scope, std::uint64_t epoch,
                                                      std::string_view normal_id);
    // The list a pin change starts from; the caller holds the pin memory lock.
    Result<std::vector<std::string>> current_pins(RepositoryScopeDto const& scope);

    std::shared_ptr<CurrentAccountReader> accounts_;
    std::shared_ptr<RepositoryCatalog> catalog_;
    std::shared_ptr<RepositoryPinStore> pins_;

    std::mutex snapshot_mutex_;
    RepositorySnapshot snapshot_;
    std::mutex pin_memory_mutex_;
    std::unordered_map<RepositoryScopeDto, RepositoryPins, RepositoryScopeHash> pin_memory_;
    std::mutex pin_gate_;
};

} // namespace brinkel
