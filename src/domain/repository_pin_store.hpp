#pragma once

// The pinned repositories of a workspace scope as the pin store keeps them.

#include <optional>
#include <string>
#include <vector>

#include "domain/repository_scope_dto.hpp"
#include "support/app_error.hpp"

namespace brinkel {

struct RepositoryPins {
    std::vector<std::string> repository_ids; // lower-case GUIDs, ascending bytes, no repeats
    bool persisted = false;                  // known to be in storage
    // Set when the stored list exists but could not be read: a change built on the empty
    // list would replace pins nobody saw, so the change answers this instead.
    std::optional<AppError> load_failure;

    bool operator==(RepositoryPins const&) const = default;
};

inline constexpr std::size_t max_repository_pins = 500;

class RepositoryPinStore {
public:
    virtual ~RepositoryPinStore() = default;
    // Never fails: problems read as nothing pinned and not persisted.
    virtual RepositoryPins load_repository_pins(RepositoryScopeDto const& scope) = 0;
    // Whether the list is now stored.
    virtual bool save_repository_pins(RepositoryScopeDto const& scope, std::vector<std::string> const& ids) = 0;
};

// For the signed-out state: reads and writes nothing.
class SignedOutRepositoryPinStore final : public RepositoryPinStore {
public:
    RepositoryPins load_repository_pins(RepositoryScopeDto const&) override { return {}; }
    bool save_repository_pins(RepositoryScopeDto const&, std::vector<std::string> const&) override { return false; }
};

} // namespace brinkel
