#pragma once

// Shared pieces of the cache store tests: a private temporary directory, a switchable
// preferences fake, and a second, raw SQLite connection for looking at the file itself.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "domain/preferences_store.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "infrastructure/cache/payload_cipher.hpp"
#include "support/wall_clock.hpp"
#include "tests/support/doubles/in_memory_secret_store.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"
#include "tests/tools/temp_dir.hpp"

namespace brinkel::cache::testing {

using brinkel::TempDir;

class FakePreferences final : public PreferencesStore {
public:
    std::optional<std::string> system_locale() const override { return std::nullopt; }
    StoredPersonalization personalization() const override { return {}; }
    Status set_personalization(StoredPersonalization const&) override { return {}; }
    bool cache_enabled() const override { return cache_enabled_.load(); }
    Status set_cache_enabled(bool enabled) override;
    std::optional<std::uint64_t> poll_interval_secs() const override { return std::nullopt; }
    Status set_poll_interval_secs(std::optional<std::uint64_t>) override { return {}; }
    std::vector<WatchTargetPref> watch_targets() const override { return {}; }
    Status set_watch_targets(std::vector<WatchTargetPref> const&) override { return {}; }

    void switch_cache(bool enabled) { cache_enabled_.store(enabled); }
    // While set, set_cache_enabled fails with it and changes nothing.
    std::optional<AppError> save_failure;

private:
    std::atomic<bool> cache_enabled_{true};
};

// 2023-11-14T22:13:20Z, a whole second.
inline constexpr std::int64_t test_start_seconds = 1'700'000'000;
std::shared_ptr<ManualWallClock> make_test_clock();

// A cipher under a fixed key of 32 bytes 0x01 .. 0x20.
CachePayloadCipher make_test_cipher();

struct RawEntry {
    std::string cache_key;
    std::vector<std::uint8_t> payload;
    std::int64_t fetched_at = 0;
    std::int64_t ttl_seconds = 0;
    std::string org_name;
};

// A second connection to the same file, as any other program would open it.
class RawDb {
public:
    explicit RawDb(std::filesystem::path const& path);
    ~RawDb();
    RawDb(RawDb const&) = delete;
    RawDb& operator=(RawDb const&) = delete;

    void execute(std::string const& sql);
    std::vector<RawEntry> entries(); // ordered by key
    std::optional<RawEntry> entry(std::string const& key);
    std::vector<std::string> keys(); // ordered by key
    void insert_entry(RawEntry const& row);
    void set_payload(std::string const& key, std::vector<std::uint8_t> const& payload);
    // The single text value of a query, or none when it gives no row or NULL.
    std::optional<std::string> text(std::string const& sql);

private:
    sqlite3* db_ = nullptr;
};

// Everything a manager over a file needs, with the cache switched on.
struct ManagerRig {
    TempDir dir;
    std::filesystem::path db_path = dir.path() / "data" / "cache.sqlite3";
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    std::shared_ptr<ManualWallClock> clock = make_test_clock();
    std::shared_ptr<CacheManager> manager = std::make_shared<CacheManager>(db_path, secrets, preferences, clock);
};

} // namespace brinkel::cache::testing
