#pragma once

// The build_snapshot table: the last known state of each watched build, so that a
// restart does not notify twice.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "domain/build_snapshot_store.hpp"
#include "infrastructure/cache/cache_db.hpp"
#include "infrastructure/cache/sqlite.hpp"
#include "support/result.hpp"

namespace brinkel::cache {

// notified_at becomes now when the snapshot is marked notified, NULL otherwise.
Status upsert_build_snapshot(CacheDb& db, BuildSnapshot const& snapshot);
Status delete_build_snapshots(CacheDb& db, std::span<std::uint32_t const> build_ids);
// Upserts and deletes in one transaction: all of them or, on a failure, none.
Status write_build_snapshots(CacheDb& db, std::span<BuildSnapshot const> saved, std::span<std::uint32_t const> forgotten);
// In the order SQLite returns the rows; the first row that does not read fails the whole.
Result<std::vector<BuildSnapshot>> load_build_snapshots(CacheDb& db);

// A status word it does not know, "completed" included, reads as completed; a result word
// it does not know, or NULL, as no result. The stored notification time is not read back.
Result<BuildSnapshot> read_build_snapshot_row(SqliteStatement const& row);

} // namespace brinkel::cache
