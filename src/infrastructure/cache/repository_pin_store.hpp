#pragma once

// The pinned repositories of a workspace scope. Never fails: every problem reads as
// nothing pinned and not persisted.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/cache/cache_manager.hpp"
#include "support/wall_clock.hpp"

namespace brinkel::cache {

// The workspace scope as the repository commands know it.
struct RepositoryPinScope {
    std::string account_id;
    std::string org_id;
    std::string org_name;
    std::string project_id;
};

struct RepositoryPins {
    std::vector<std::string> repository_ids;
    bool persisted = false;

    bool operator==(RepositoryPins const&) const = default;
};

class RepositoryPinStore {
public:
    virtual ~RepositoryPinStore() = default;
    virtual RepositoryPins load_repository_pins(RepositoryPinScope const& scope) = 0;
    // Whether the list is now stored.
    virtual bool save_repository_pins(RepositoryPinScope const& scope, std::vector<std::string> const& ids) = 0;
};

inline constexpr std::size_t max_repository_pins = 500;

// At most 500 GUIDs (hex digits, hyphens at the 9th, 14th, 19th and 24th characters), in
// lower case, sorted by bytes, without repeats; none refuses the whole list.
std::optional<std::vector<std::string>> normalize_repository_pin_ids(std::vector<std::string> const& ids);

class CacheRepositoryPinStore final : public RepositoryPinStore {
public:
    CacheRepositoryPinStore(std::shared_ptr<CacheManager> cache, std::shared_ptr<WallClock const> clock)
        : cache_(std::move(cache)), clock_(std::move(clock))
    {
    }

    RepositoryPins load_repository_pins(RepositoryPinScope const& scope) override;
    bool save_repository_pins(RepositoryPinScope const& scope, std::vector<std::string> const& ids) override;

private:
    std::shared_ptr<CacheManager> cache_;
    std::shared_ptr<WallClock const> clock_;
};

// For the signed-out state: reads and writes nothing.
class SignedOutRepositoryPinStore final : public RepositoryPinStore {
public:
    RepositoryPins load_repository_pins(RepositoryPinScope const&) override { return {}; }
    bool save_repository_pins(RepositoryPinScope const&, std::vector<std::string> const&) override { return false; }
};

} // namespace brinkel::cache
