#pragma once

// The pinned repositories of a workspace scope in the cache, one persistent row per scope.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/repository_pin_store.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "support/wall_clock.hpp"

namespace brinkel::cache {

// At most 500 GUIDs, in lower case, sorted by bytes, without repeats; none refuses the
// whole list.
std::optional<std::vector<std::string>> normalize_repository_pin_ids(std::vector<std::string> const& ids);

class CacheRepositoryPinStore final : public RepositoryPinStore {
public:
    CacheRepositoryPinStore(std::shared_ptr<CacheManager> cache, std::shared_ptr<WallClock const> clock)
        : cache_(std::move(cache)), clock_(std::move(clock))
    {
    }

    RepositoryPins load_repository_pins(RepositoryScopeDto const& scope) override;
    bool save_repository_pins(RepositoryScopeDto const& scope, std::vector<std::string> const& ids) override;

private:
    std::shared_ptr<CacheManager> cache_;
    std::shared_ptr<WallClock const> clock_;
};

} // namespace brinkel::cache
