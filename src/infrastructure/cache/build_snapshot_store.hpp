#pragma once

// The last known state of watched builds, kept in the cache database so that a restart
// does not notify twice.

#include <memory>
#include <vector>

#include "domain/build_snapshot_store.hpp"
#include "infrastructure/cache/build_snapshots.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "support/result.hpp"

namespace brinkel::cache {

// With the cache switched off or degraded, loads answer nothing and saves write nothing;
// database errors are passed on and do not degrade the cache.
class CacheBuildSnapshotStore final : public BuildSnapshotStore {
public:
    explicit CacheBuildSnapshotStore(std::shared_ptr<CacheManager> cache) : cache_(std::move(cache)) { }

    Result<std::vector<BuildSnapshot>> load_build_snapshots() override;
    Status save_build_snapshot(BuildSnapshot const& snapshot) override;
    Status forget_build_snapshots(std::span<std::uint32_t const> build_ids) override;
    Status save_build_snapshots(std::span<BuildSnapshot const> saved, std::span<std::uint32_t const> forgotten) override;

private:
    std::shared_ptr<CacheManager> cache_;
};

} // namespace brinkel::cache
