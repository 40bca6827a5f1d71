#include "infrastructure/cache/cache_manager.hpp"

#include <cerrno>
#include <mutex>
#include <string>
#include <utility>

#include <unistd.h>

#include "infrastructure/cache/private_files.hpp"
#include "support/diagnostics.hpp"

namespace brinkel::cache {

namespace {

constexpr std::string_view companion_suffixes[] = {"-wal", "-shm", "-journal"};

bool is_not_found(int error_number) { return error_number == ENOENT || error_number == ENOTDIR; }

} // namespace

CacheManager::CacheManager(std::optional<std::filesystem::path> db_path, std::shared_ptr<SecretStore> secrets,
                           std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<WallClock const> clock)
    : db_path_(std::move(db_path)), secrets_(std::move(secrets)), preferences_(std::move(preferences)),
      clock_(std::move(clock))
{
}

bool CacheManager::usable() const { return preferences_->cache_enabled() && !degraded_.load(); }

bool CacheManager::keeps_across_runs()
{
    auto const db = connection();
    return db != nullptr && !opened_in_memory_.load();
}

SharedCacheDb CacheManager::connection()
{
    if (!usable())
        return nullptr;
    {
        std::shared_lock lock(connection_mutex_);
        if (connection_)
            return connection_;
    }
    return open_database();
}

void CacheManager::warn_cache_for_this_run(AppError const& cause)
{
    if (!warned_for_this_run_.exchange(true) && diag_enabled())
        diag_warn(cache_manager_target, "보안 저장소를 사용할 수 없어 캐시를 이번 실행 동안만 메모리에 둡니다",
                  {{"error", app_error_message(cause)}});
}

SharedCacheDb CacheManager::open_database()
{
    // Held across key loading and opening, so that concurrent first users wait for one open.
    Result<SharedCacheDb> opened = [&]() -> Result<SharedCacheDb> {
        std::unique_lock lock(connection_mutex_);
        if (connection_)
            return connection_;
        // Checked again under the lock: a switch-off that removed the files while this opener
        // waited for the lock must not see them created again.
        if (degraded_.load() || !preferences_->cache_enabled())
            return SharedCacheDb{};
        auto loaded = load_cache_cipher(*secrets_);
        // Without a keyring to keep the key, the cache lives for this run in memory: a file
        // sealed under a key nobody kept could only be thrown away.
        bool const for_this_run = !loaded && is_keyring_unavailable(loaded.error());
        if (for_this_run) {
            warn_cache_for_this_run(loaded.error());
            loaded = session_cache_cipher();
        }
        auto cipher = TRY(std::move(loaded));
        bool const in_memory = !db_path_ || for_this_run;
        auto database = in_memory ? TRY(open_cache_db_in_memory(std::move(cipher), clock_))
                                  : TRY(open_cache_db_file(*db_path_, std::move(cipher), clock_));
        opened_in_memory_.store(in_memory);
        auto release = std::make_shared<ConnectionRelease>();
        // Handed out wrapped, so that the removal can wait for the close instead of polling.
        CacheDb* const raw_database = database.get();
        connection_ = SharedCacheDb(raw_database, [database = std::move(database), release](CacheDb*) mutable {
            database.reset();
            {
                std::lock_guard closed_lock(release->mutex);
                release->closed = true;
            }
            release->closed_signal.notify_all();
        });
        connection_release_ = std::move(release);
        return connection_;
    }();
    if (!opened) {
        mark_degraded(opened.error());
        return nullptr;
    }
    return *opened;
}

std::optional<CachedEntry> CacheManager::get(std::string_view key)
{
    auto db = connection();
    if (!db)
        return std::nullopt;
    auto entry = get_cache_entry(*db, key);
    if (entry)
        return std::move(*entry);
    if (diag_enabled()) {
        auto const error_text = app_error_message(entry.error());
        diag_debug(cache_manager_target, "캐시 조회 실패 — 미스로 처리", {{"error", error_text}, {"key", key}});
    }
    (void)delete_cache_key(*db, key);
    return std::nullopt;
}

Result<std::optional<CachedEntry>> CacheManager::get_or_unavailable(std::string_view key)
{
    auto db = connection();
    if (!db)
        return std::unexpected(AppError::cache_unavailable("Persistent storage unavailable"));
    auto read = TRY(read_cache_row(*db, key));
    if (!read)
        return std::optional<CachedEntry>{};
    if (*read)
        return std::optional<CachedEntry>{std::move(**read)};
    // A row that will never open would otherwise block its store for good: it is set aside,
    // and the store goes on as if it had never been written.
    if (diag_enabled()) {
        auto const error_text = app_error_message(read->error());
        diag_warn(cache_manager_target, "읽을 수 없는 저장 행을 버립니다", {{"error", error_text}, {"key", key}});
    }
    if (auto deleted = delete_cache_key(*db, key); !deleted)
        return std::unexpected(std::move(deleted).error());
    return std::optional<CachedEntry>{};
}

void CacheManager::put(std::string_view key, std::string_view org_name, std::int64_t ttl_seconds,
                       std::string payload)
{
    Status written;
    {
        // The reference is dropped before degrading, which takes the manager's write lock.
        auto db = connection();
        if (!db)
            return;
        written = put_cache_entry(*db, key, std::move(payload), ttl_seconds, org_name);
    }
    if (!written)
        mark_degraded(written.error());
}

bool CacheManager::put_persistent(std::string_view key, std::string_view org_name, std::string payload)
{
    Status written;
    {
        auto db = connection();
        if (!db)
            return false;
        written = put_cache_entry(*db, key, std::move(payload), never_expires_ttl, org_name);
        if (written) {
            auto read_back = get_cache_entry(*db, key);
            return read_back && read_back->has_value() && !opened_in_memory_.load();
        }
    }
    mark_degraded(written.error());
    return false;
}

void CacheManager::invalidate_key(std::string_view key)
{
    Status deleted;
    {
        auto db = connection();
        if (!db)
            return;
        deleted = delete_cache_key(*db, key);
    }
    if (!deleted)
        mark_degraded(deleted.error());
}

void CacheManager::invalidate_prefix(std::string_view prefix) { change_prefix(prefix, &delete_cache_prefix); }

void CacheManager::expire_prefix(std::string_view prefix) { change_prefix(prefix, &expire_cache_prefix); }

void CacheManager::change_prefix(std::string_view prefix, Status (*change)(CacheDb&, std::string_view))
{
    Status changed;
    {
        auto db = connection();
        if (!db)
            return;
        changed = change(*db, prefix);
    }
    if (!changed)
        mark_degraded(changed.error());
}

void CacheManager::put_setting(std::string_view key, std::string_view value)
{
    if (auto db = connection())
        (void)upsert_app_setting(*db, key, value);
}

void CacheManager::mark_degraded(AppError const& cause)
{
    bool const was_degraded = degraded_.exchange(true);
    if (!was_degraded && diag_enabled()) {
        auto const error_text = app_error_message(cause);
        diag_warn(cache_manager_target, "캐시를 사용할 수 없어 원격 직접 조회로 전환합니다", {{"error", error_text}});
    }
    std::unique_lock lock(connection_mutex_);
    connection_.reset();
}

Status CacheManager::remove_cache_files()
{
    // Kept for the whole removal, so that nobody opens a new database between the close
    // and the unlink.
    std::unique_lock lock(connection_mutex_);
    connection_.reset();
    // An unlinked file that is still open lives on, so wait until the operations in flight
    // have dropped their references: each holds one only for a statement or two.
    if (auto const release = std::exchange(connection_release_, nullptr)) {
        std::unique_lock closed_lock(release->mutex);
        release->closed_signal.wait(closed_lock, [&] { return release->closed; });
    }

    if (!db_path_)
        return {};
    std::string const path = db_path_->string();
    if (::unlink(path.c_str()) != 0 && !is_not_found(errno))
        return std::unexpected(AppError::cache_unavailable("캐시 파일 삭제 실패: " + system_error_text(errno)));
    for (auto const suffix : companion_suffixes)
        (void)::unlink((path + std::string(suffix)).c_str());
    return {};
}

CacheStatus CacheManager::status() const
{
    bool const enabled = preferences_->cache_enabled();
    bool const degraded = degraded_.load();
    return CacheStatus{.enabled = enabled && !degraded, .stale = stale_.load(), .degraded = degraded};
}

Status CacheManager::set_enabled(bool enabled)
{
    TRY(preferences_->set_cache_enabled(enabled));
    if (enabled) {
        degraded_.store(false);
        return {};
    }
    TRY(remove_cache_files());
    stale_.store(false);
    return {};
}

Status CacheManager::clear(std::optional<std::string_view> org_name)
{
    if (org_name) {
        auto db = connection();
        if (!db)
            return {};
        return delete_cache_org(*db, *org_name);
    }
    TRY(remove_cache_files());
    stale_.store(false);
    return {};
}

} // namespace brinkel::cache
