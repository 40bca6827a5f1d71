/*
 * Both openers end in open_named, which opens the connection, sets the busy timeout and runs the
 * schema script; a CacheDb is made only once these have succeeded. From then on lock_cache_db
 * gives out a guard that holds the mutex and leads to the connection. An exception that unwinds
 * through the guard poisons the database, while an ordinary error result leaves it usable.
 */
#include "infrastructure/cache/cache_db.hpp"

#include <chrono>
#include <exception>
#include <string>

#include <sqlite3.h>

#include "infrastructure/cache/cache_schema.hpp"
#include "infrastructure/cache/private_files.hpp"

namespace brinkel::cache {

namespace {

// No SQLite mutex: the CacheDb lock already serialises every use of the connection.
constexpr int open_flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
// A statement that waits this out on a busy database keeps the CacheDb lock meanwhile.
constexpr int busy_timeout_ms = 5000;

Result<SharedCacheDb> open_named(std::string const& name, CachePayloadCipher cipher, std::shared_ptr<WallClock const> clock)
{
    auto connection = TRY(SqliteConnection::open(name, open_flags));
    TRY(connection.set_busy_timeout(busy_timeout_ms));
    return apply_cache_schema(std::move(connection), std::move(cipher), std::move(clock));
}

} // namespace

CacheDb::CacheDb(SqliteConnection connection, CachePayloadCipher cipher, std::shared_ptr<WallClock const> clock)
    : connection_(std::move(connection)), cipher_(std::move(cipher)), clock_(std::move(clock))
{
}

// The count is a baseline: a guard made during another exception's unwinding starts at 1 and,
// ending at 1, poisons nothing; one that goes from 0 to 1 does.
CacheDbLock::CacheDbLock(CacheDb& db, std::unique_lock<std::mutex> lock)
    : db_(&db), lock_(std::move(lock)), exceptions_on_entry_(std::uncaught_exceptions())
{
}

CacheDbLock::~CacheDbLock()
{
    // A moved-from guard no longer owns the lock and must not poison. The flag is written before
    // lock_ is destroyed, so still under the mutex.
    if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_on_entry_)
        db_->poisoned_ = true;
}

Result<CacheDbLock> lock_cache_db(CacheDb& db)
{
    // The mutex comes first because it also guards poisoned_; on the error path the local lock
    // releases it.
    std::unique_lock lock(db.mutex_);
    if (db.poisoned_)
        return std::unexpected(AppError::cache_unavailable("캐시 잠금 획득 실패"));
    return CacheDbLock(db, std::move(lock));
}

Result<SharedCacheDb> open_cache_db_file(std::filesystem::path const& path, CachePayloadCipher cipher,
                                         std::shared_ptr<WallClock const> clock)
{
    if (path.has_parent_path())
        TRY(create_private_directories(path.parent_path()));
    // Made before SQLite opens the path, so that SQLite finds a private file instead of creating
    // one with its own default mode.
    TRY(make_private_file(path));
    return open_named(path.string(), std::move(cipher), std::move(clock));
}

Result<SharedCacheDb> open_cache_db_in_memory(CachePayloadCipher cipher, std::shared_ptr<WallClock const> clock)
{
    return open_named(":memory:", std::move(cipher), std::move(clock));
}

Result<SharedCacheDb> apply_cache_schema(SqliteConnection connection, CachePayloadCipher cipher,
                                         std::shared_ptr<WallClock const> clock)
{
    // On failure the connection goes out of scope here, which closes it.
    TRY(connection.execute_batch(std::string(cache_schema_sql)));
    return std::make_shared<CacheDb>(std::move(connection), std::move(cipher), std::move(clock));
}

std::int64_t unix_seconds_now(WallClock const& clock)
{
    auto const seconds = std::chrono::floor<std::chrono::seconds>(clock.now().time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

} // namespace brinkel::cache
