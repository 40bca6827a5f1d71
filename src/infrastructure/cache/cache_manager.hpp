#pragma once

// The program's one cache handle. It opens the database on first use, never lets a cache
// failure reach a caller's operation, turns itself degraded when the database cannot be
// opened or written, and keeps the stale mark.
//
// Locks: the manager's reader/writer lock guards only the reference to the open database
// (and the opening itself). It is never held while a statement runs and never taken while
// the database lock is held. A caller holding a reference from connection() must drop it
// before calling anything that removes the files.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string_view>

#include "domain/cache_control.hpp"
#include "domain/preferences_store.hpp"
#include "domain/secret_store.hpp"
#include "infrastructure/cache/cache_db.hpp"
#include "infrastructure/cache/cache_entries.hpp"
#include "support/result.hpp"
#include "support/wall_clock.hpp"

namespace brinkel::cache {

inline constexpr std::string_view cache_manager_target = "brinkel_lib::infrastructure::cache::manager";
inline constexpr std::string_view cache_file_name = "cache.sqlite3";

class CacheManager : public CacheControl {
public:
    // Without a path the database lives in memory.
    CacheManager(std::optional<std::filesystem::path> db_path, std::shared_ptr<SecretStore> secrets,
                 std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<WallClock const> clock);

    // None while switched off or degraded; opens the database on first use.
    SharedCacheDb connection();

    // A failed read is a miss, and its row is deleted.
    std::optional<CachedEntry> get(std::string_view key);
    // For callers that must tell a missing record from an unavailable store. A row that is
    // there but cannot be opened is deleted, with a warning, and reads as missing.
    Result<std::optional<CachedEntry>> get_or_unavailable(std::string_view key);
    void put(std::string_view key, std::string_view org_name, std::int64_t ttl_seconds, std::string payload);
    // Writes a row that never expires; true when it reads back from a database that outlives
    // the run.
    bool put_persistent(std::string_view key, std::string_view org_name, std::string payload);
    void invalidate_key(std::string_view key);
    void invalidate_prefix(std::string_view prefix);
    // Keeps the rows but makes them expired: fresh reads miss them, offline reads still find them.
    void expire_prefix(std::string_view prefix);
    void put_setting(std::string_view key, std::string_view value);
    void mark_degraded(AppError const& cause);
    // Closes the database, then deletes the file and its -wal, -shm and -journal companions.
    Status remove_cache_files();

    bool stale() const { return stale_.load(); }
    void set_stale(bool stale) { stale_.store(stale); }
    bool degraded() const { return degraded_.load(); }
    // Switched on in the preferences and not degraded.
    bool usable() const;
    // Usable, and what is stored now is there at the next start: not so for a database in
    // memory, which is all there is without a keyring to keep the key.
    bool keeps_across_runs();

    CacheStatus status() const override;
    Status set_enabled(bool enabled) override;
    Status clear(std::optional<std::string_view> org_name) override;

private:
    // Raised once the last reference to one opened database is gone and the database closed.
    struct ConnectionRelease {
        std::mutex mutex;
        std::condition_variable closed_signal;
        bool closed = false;
    };

    SharedCacheDb open_database();
    void warn_cache_for_this_run(AppError const& cause);
    void change_prefix(std::string_view prefix, Status (*change)(CacheDb&, std::string_view));

    std::optional<std::filesystem::path> db_path_;
    std::shared_ptr<SecretStore> secrets_;
    std::shared_ptr<PreferencesStore> preferences_;
    std::shared_ptr<WallClock const> clock_;

    std::shared_mutex connection_mutex_;
    SharedCacheDb connection_;
    std::shared_ptr<ConnectionRelease> connection_release_;
    std::atomic<bool> degraded_{false};
    std::atomic<bool> stale_{false};
    std::atomic<bool> warned_for_this_run_{false};
    std::atomic<bool> opened_in_memory_{false}; // the open database's; set before it is handed out
};

} // namespace brinkel::cache
