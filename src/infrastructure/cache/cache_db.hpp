#pragma once

// One open cache database: its only connection, under a lock, and the payload cipher.
// Shared by counted references; the connection closes with the last of them.

#include <filesystem>
#include <memory>
#include <mutex>

#include "infrastructure/cache/payload_cipher.hpp"
#include "infrastructure/cache/sqlite.hpp"
#include "support/result.hpp"
#include "support/wall_clock.hpp"

namespace brinkel::cache {

class CacheDbLock;

class CacheDb {
public:
    CacheDb(SqliteConnection connection, CachePayloadCipher cipher, std::shared_ptr<WallClock const> clock);
    CacheDb(CacheDb const&) = delete;
    CacheDb& operator=(CacheDb const&) = delete;

    CachePayloadCipher const& cipher() const { return cipher_; }
    WallClock const& clock() const { return *clock_; }

private:
    friend class CacheDbLock;
    friend Result<CacheDbLock> lock_cache_db(CacheDb& db);

    std::mutex mutex_;
    // Set when an exception left while the lock was held: the connection may be mid-way.
    bool poisoned_ = false;
    SqliteConnection connection_;
    CachePayloadCipher cipher_;
    std::shared_ptr<WallClock const> clock_;
};

using SharedCacheDb = std::shared_ptr<CacheDb>;

// Holds the connection lock; the connection may be used only through it.
class CacheDbLock {
public:
    CacheDbLock(CacheDbLock&&) = default;
    ~CacheDbLock();

    SqliteConnection& connection() { return db_->connection_; }

private:
    friend Result<CacheDbLock> lock_cache_db(CacheDb& db);
    CacheDbLock(CacheDb& db, std::unique_lock<std::mutex> lock);

    CacheDb* db_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_on_entry_;
};

// Fails with "캐시 잠금 획득 실패" for ever once the lock was poisoned.
Result<CacheDbLock> lock_cache_db(CacheDb& db);

// Creates the parent directories (mode 0700) and the file (mode 0600) when missing.
Result<SharedCacheDb> open_cache_db_file(std::filesystem::path const& path, CachePayloadCipher cipher,
                                         std::shared_ptr<WallClock const> clock);
Result<SharedCacheDb> open_cache_db_in_memory(CachePayloadCipher cipher, std::shared_ptr<WallClock const> clock);
Result<SharedCacheDb> apply_cache_schema(SqliteConnection connection, CachePayloadCipher cipher,
                                         std::shared_ptr<WallClock const> clock);

// Whole seconds since the Unix epoch; 0 while the clock reads earlier.
std::int64_t unix_seconds_now(WallClock const& clock);

} // namespace brinkel::cache
