/*
 * Each call asks the cache manager for its connection and, when there is one, passes the work to
 * the free functions on the build_snapshot table; without one it succeeds and does nothing.
 */
#include "infrastructure/cache/build_snapshot_store.hpp"

namespace brinkel::cache {

Result<std::vector<BuildSnapshot>> CacheBuildSnapshotStore::load_build_snapshots()
{
    auto db = cache_->connection();
    if (!db)
        return std::vector<BuildSnapshot>{};
    // The qualifier is needed: inside the class the bare name finds this member, which takes no
    // argument.
    return cache::load_build_snapshots(*db);
}

Status CacheBuildSnapshotStore::save_build_snapshot(BuildSnapshot const& snapshot)
{
    auto db = cache_->connection();
    if (!db)
        return {};
    return upsert_build_snapshot(*db, snapshot);
}

Status CacheBuildSnapshotStore::forget_build_snapshots(std::span<std::uint32_t const> build_ids)
{
    auto db = cache_->connection();
    // An empty list counts as success and needs no database work.
    if (!db || build_ids.empty())
        return {};
    return delete_build_snapshots(*db, build_ids);
}

Status CacheBuildSnapshotStore::save_build_snapshots(std::span<BuildSnapshot const> saved,
                                                     std::span<std::uint32_t const> forgotten)
{
    auto db = cache_->connection();
    if (!db)
        return {};
    return write_build_snapshots(*db, saved, forgotten);
}

} // namespace brinkel::cache
