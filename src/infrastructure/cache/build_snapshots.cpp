#include "infrastructure/cache/build_snapshots.hpp"

#include <limits>

#include <fmt/format.h>

#include "domain/enum_words.hpp"
#include "infrastructure/cache/cache_schema.hpp"

namespace brinkel::cache {

namespace {

Result<std::uint32_t> read_id(SqliteStatement const& row, int index)
{
    auto const value = TRY(row.column_int64(index));
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(
            AppError::cache_unavailable(fmt::format("Integer {} out of range at index {}", value, index)));
    return static_cast<std::uint32_t>(value);
}

BuildRunStatus status_from_word(std::string_view word)
{
    auto const status = find_word<BuildRunStatus>(word);
    return status.value_or(BuildRunStatus::completed);
}

} // namespace

Status upsert_build_snapshot(CacheDb& db, BuildSnapshot const& snapshot)
{
    auto lock = TRY(lock_cache_db(db));
    auto statement = TRY(lock.connection().prepare(upsert_build_snapshot_sql));
    TRY(statement.bind_int64(1, snapshot.build_id));
    TRY(statement.bind_int64(2, snapshot.pipeline_id));
    TRY(statement.bind_text(3, word_of(snapshot.status)));
    if (snapshot.result)
        TRY(statement.bind_text(4, word_of(*snapshot.result)));
    else
        TRY(statement.bind_null(4));
    if (snapshot.notified)
        TRY(statement.bind_int64(5, unix_seconds_now(db.clock())));
    else
        TRY(statement.bind_null(5));
    TRY(statement.step());
    return {};
}

Status delete_build_snapshots(CacheDb& db, std::span<std::uint32_t const> build_ids)
{
    auto lock = TRY(lock_cache_db(db));
    for (auto const build_id : build_ids) {
        auto statement = TRY(lock.connection().prepare_cached(delete_build_snapshot_sql));
        TRY(statement.bind_int64(1, build_id));
        TRY(statement.step());
    }
    return {};
}

Result<std::vector<BuildSnapshot>> load_build_snapshots(CacheDb& db)
{
    auto lock = TRY(lock_cache_db(db));
    auto statement = TRY(lock.connection().prepare(select_build_snapshots_sql));
    std::vector<BuildSnapshot> snapshots;
    while (TRY(statement.step()))
        snapshots.push_back(TRY(read_build_snapshot_row(statement)));
    return snapshots;
}

Result<BuildSnapshot> read_build_snapshot_row(SqliteStatement const& row)
{
    BuildSnapshot snapshot;
    snapshot.build_id = TRY(read_id(row, 0));
    snapshot.pipeline_id = TRY(read_id(row, 1));
    snapshot.status = status_from_word(TRY(row.column_text(2)));
    if (auto const result = TRY(row.column_optional_text(3)))
        snapshot.result = find_word<BuildResult>(*result);
    snapshot.notified = !row.column_is_null(4);
    return snapshot;
}

} // namespace brinkel::cache
