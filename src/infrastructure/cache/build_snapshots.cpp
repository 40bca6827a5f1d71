/*
 * Writes of one row or many go through write_build_snapshots, which locks the database, opens one
 * transaction, runs the upserts and then the deletes, and commits or rolls back. Loading takes the
 * same lock and turns the rows into snapshots one by one. The upsert binds build id, pipeline id,
 * status, result and notification time as parameters 1 to 5, and the reader takes them from
 * columns 0 to 4, so the SQL texts and both functions have to change together.
 */
#include "infrastructure/cache/build_snapshots.hpp"

#include <limits>

#include <fmt/format.h>

#include "domain/enum_words.hpp"
#include "infrastructure/cache/cache_schema.hpp"

namespace brinkel::cache {

namespace {

// SQLite integers are signed 64-bit and ids are unsigned 32-bit, so the range is checked before
// the cast: 4294967295 passes, while -1 and 4294967296 are errors instead of wrapping to another
// build's id.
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

Status upsert_row(SqliteConnection& connection, BuildSnapshot const& snapshot, std::int64_t now_secs)
{
    auto statement = TRY(connection.prepare_cached(upsert_build_snapshot_sql));
    TRY(statement.bind_int64(1, snapshot.build_id));
    TRY(statement.bind_int64(2, snapshot.pipeline_id));
    TRY(statement.bind_text(3, word_of(snapshot.status)));
    // Both branches bind, because SQLite keeps a statement's earlier bindings across a reset and
    // this statement serves one snapshot after another.
    if (snapshot.result)
        TRY(statement.bind_text(4, word_of(*snapshot.result)));
    else
        TRY(statement.bind_null(4));
    if (snapshot.notified)
        TRY(statement.bind_int64(5, now_secs));
    else
        TRY(statement.bind_null(5));
    TRY(statement.step());
    return {};
}

Status delete_row(SqliteConnection& connection, std::uint32_t build_id)
{
    auto statement = TRY(connection.prepare_cached(delete_build_snapshot_sql));
    TRY(statement.bind_int64(1, build_id));
    TRY(statement.step());
    return {};
}

Status write_rows(SqliteConnection& connection, std::span<BuildSnapshot const> saved,
                  std::span<std::uint32_t const> forgotten, std::int64_t now_secs)
{
    // Deletes come last, so a build id present in both lists ends up deleted.
    for (auto const& snapshot : saved)
        TRY(upsert_row(connection, snapshot, now_secs));
    for (auto const build_id : forgotten)
        TRY(delete_row(connection, build_id));
    return {};
}

} // namespace

Status write_build_snapshots(CacheDb& db, std::span<BuildSnapshot const> saved, std::span<std::uint32_t const> forgotten)
{
    if (saved.empty() && forgotten.empty())
        return {};
    // Held until the function returns, so no other thread's statement can slip into this
    // transaction on the shared connection.
    auto lock = TRY(lock_cache_db(db));
    auto& connection = lock.connection();
    // One transaction for the lot: a commit per row costs a file sync each.
    TRY(connection.execute_batch("BEGIN IMMEDIATE"));
    // The outcome is kept in a variable instead of using TRY: an early return here would leave the
    // transaction open, and the next BEGIN on this connection would fail.
    auto written = write_rows(connection, saved, forgotten, unix_seconds_now(db.clock()));
    if (!written) {
        (void)connection.execute_batch("ROLLBACK");
        return written;
    }
    // SQLite can leave the transaction open when COMMIT fails, for instance when the database is
    // busy, hence a rollback here too. Its own result is dropped so that the caller sees the first
    // error.
    if (auto committed = connection.execute_batch("COMMIT"); !committed) {
        (void)connection.execute_batch("ROLLBACK");
        return committed;
    }
    return {};
}

Status upsert_build_snapshot(CacheDb& db, BuildSnapshot const& snapshot)
{
    return write_build_snapshots(db, std::span(&snapshot, 1), {});
}

Status delete_build_snapshots(CacheDb& db, std::span<std::uint32_t const> build_ids)
{
    return write_build_snapshots(db, {}, build_ids);
}

Result<std::vector<BuildSnapshot>> load_build_snapshots(CacheDb& db)
{
    // Declared before the statement, so the statement is destroyed while the lock is still held.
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
    // The column is tested for NULL, not for its value: a stored time of 0 still means notified.
    snapshot.notified = !row.column_is_null(4);
    return snapshot;
}

} // namespace brinkel::cache
