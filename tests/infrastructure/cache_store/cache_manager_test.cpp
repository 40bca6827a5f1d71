/*
 * Tests the manager that opens the cache on first use and decides what happens when that or a
 * later step fails. An operation passes the user's switch, then the key from the secret store,
 * then the database; a failure on the way degrades the cache, except that a missing keyring moves
 * it into memory. Unreadable rows are dropped one by one without degrading. Removing files has to
 * wait until borrowed connections are returned, which the threaded tests check. ManagerRig
 * supplies the manager together with the doubles for clock, preferences and secrets, while RawDb
 * looks at the file from outside.
 */
#include <atomic>
#include <ctime>
#include <filesystem>
#include <functional>
#include <utility>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/cache/cache_entries.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"
#include "tests/support/doubles/capturing_sink.hpp"
#include "tests/support/doubles/in_memory_secret_store.hpp"

namespace brinkel::cache {
namespace {

using testing::ManagerRig;
using testing::RawDb;

constexpr std::string_view degraded_message = "캐시를 사용할 수 없어 원격 직접 조회로 전환합니다";

bool file_exists(std::filesystem::path const& path) { return std::filesystem::exists(path); }

// Appends to the whole file name, as SQLite does for its side files: cache.sqlite3 becomes
// cache.sqlite3-wal.
std::filesystem::path companion(std::filesystem::path const& db_path, std::string_view suffix)
{
    return db_path.string() + std::string(suffix);
}

// Whether this process still holds a descriptor on a deleted file of that name.
bool holds_deleted_file(std::filesystem::path const& db_path)
{
    // Linux lists each open descriptor here as a link to its file and adds " (deleted)" to the
    // target once the file is unlinked. A plain existence check would miss a connection that is
    // still open.
    for (auto const& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        // Reading a link can fail, for instance if its descriptor has closed meanwhile. The result
        // is then an empty path, which matches nothing.
        auto const target = std::filesystem::read_symlink(fd.path(), ignored).string();
        if (target == db_path.string() + " (deleted)")
            return true;
    }
    return false;
}

TEST(CacheManager, FirstReadCreatesTheDatabaseAndTheKey)
{
    ManagerRig rig;
    // The read finds nothing, yet it is the first use and therefore creates both the file and the
    // stored key.
    EXPECT_FALSE(rig.manager->get("org:projects:acme"));
    EXPECT_TRUE(file_exists(rig.db_path));
    auto key = rig.secrets->get_secret("@cache");
    ASSERT_TRUE(key && key->has_value());
    EXPECT_EQ((*key)->size(), 44u);
    EXPECT_EQ(rig.manager->status(), (CacheStatus{true, false, false}));
}

TEST(CacheManager, WritesAndReadsBack)
{
    ManagerRig rig;
    rig.manager->put("org:projects:acme", "acme", 86'400, R"([{"id":"p"}])");
    auto entry = rig.manager->get("org:projects:acme");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->payload, R"([{"id":"p"}])");
    EXPECT_FALSE(entry->expired);
    RawDb raw(rig.db_path);
    EXPECT_EQ(raw.entry("org:projects:acme")->ttl_seconds, 86'400);
}

TEST(CacheManager, SwitchedOffTouchesNeitherFileNorKeyring)
{
    ManagerRig rig;
    // Switched off before the first use, so nothing has been opened and each call below must
    // return before it gets as far as the key or the file.
    rig.preferences->switch_cache(false);
    rig.manager->put("org:projects:acme", "acme", 60, "[]");
    EXPECT_FALSE(rig.manager->get("org:projects:acme"));
    EXPECT_FALSE(rig.manager->put_persistent("comment:preset:v1:x", "@account-settings", "{}"));
    rig.manager->invalidate_prefix("org:");
    EXPECT_FALSE(rig.manager->connection());
    EXPECT_FALSE(file_exists(rig.db_path));
    EXPECT_EQ(rig.secrets->size(), 0u);
    // Unlike get, this call tells a cache that cannot be used, an error, from a key that is not
    // there, a successful empty result.
    auto unavailable = rig.manager->get_or_unavailable("repository-pins:v1:x");
    ASSERT_FALSE(unavailable);
    EXPECT_EQ(unavailable.error(), AppError::cache_unavailable("Persistent storage unavailable"));
    EXPECT_EQ(rig.manager->status(), (CacheStatus{false, false, false}));
}

TEST(CacheManager, AWriteFailureDegradesOnceUntilSwitchedOnAgain)
{
    auto sink = std::make_shared<CapturingSink>();
    // Installed before the manager does anything, so that the warning of the first failure is
    // captured.
    ScopedDiagSink installed(sink);
    ManagerRig rig;
    // A first write creates the file and its tables; otherwise there would be no table to drop.
    rig.manager->put("k1", "acme", 60, "[]");
    {
        RawDb raw(rig.db_path);
        // Dropped through another connection, so the manager finds out when its next write fails.
        raw.execute("DROP TABLE cache_entry");
    }
    rig.manager->put("k2", "acme", 60, "[]");
    // While degraded, the cache reports itself as not enabled even though the user's switch is
    // still on.
    EXPECT_EQ(rig.manager->status(), (CacheStatus{false, false, true}));
    EXPECT_FALSE(rig.manager->connection());
    rig.manager->put("k3", "acme", 60, "[]");
    // Neither a further write nor a direct report may warn again: the message belongs to the
    // change into the degraded state and not to each failure.
    rig.manager->mark_degraded(AppError::cache_unavailable("again"));

    auto const warnings = sink->events_with_message(degraded_message);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, DiagLevel::warn);
    EXPECT_EQ(warnings[0].target, cache_manager_target);
    ASSERT_NE(warnings[0].field("error"), nullptr);
    // The warning carries the error of the first failure, which names the missing table, and not
    // the later "again".
    EXPECT_NE(warnings[0].field("error")->find("cache_entry"), std::string::npos) << *warnings[0].field("error");

    // Switching on again clears the mark; the next use opens the database afresh, and the
    // schema puts the dropped table back.
    ASSERT_TRUE(rig.manager->set_enabled(true));
    EXPECT_EQ(rig.manager->status(), (CacheStatus{true, false, false}));
    rig.manager->put("k4", "acme", 60, "[]");
    EXPECT_TRUE(rig.manager->get("k4"));
    EXPECT_FALSE(rig.manager->degraded());
}

TEST(CacheManager, AKeyThatCannotBeLoadedDegrades)
{
    ManagerRig rig;
    ASSERT_TRUE(rig.secrets->set_secret("@cache", "not base64!"));
    EXPECT_FALSE(rig.manager->get("k"));
    EXPECT_TRUE(rig.manager->degraded());
    // The key is loaded before the database is opened, so a bad key leaves no file behind.
    EXPECT_FALSE(file_exists(rig.db_path));
    // The unusable value stays in the store. Replacing it would make rows sealed with an earlier
    // key unreadable for good.
    EXPECT_EQ(*rig.secrets->get_secret("@cache").value(), "not base64!");

    // A store failure that is not the keyring being out of reach degrades as well.
    ManagerRig locked;
    locked.secrets->set_failure(AppError::internal("keyring locked"));
    EXPECT_FALSE(locked.manager->put_persistent("k", "acme", "{}"));
    EXPECT_TRUE(locked.manager->degraded());
}

// No keyring to keep the key in: the cache works for this run from memory, and no file is
// written that a later run could not open.
TEST(CacheManager, WithoutAKeyringTheCacheLivesInMemoryForTheRun)
{
    auto sink = std::make_shared<CapturingSink>();
    ScopedDiagSink installed(sink);
    ManagerRig rig;
    // This is the same kind of error as "keyring locked" in the test above, so the text is what
    // marks the keyring as out of reach and leads to memory instead of a degraded cache.
    rig.secrets->set_failure(AppError::internal("보안 저장소 오류: Cannot autolaunch D-Bus without X11 $DISPLAY"));
    // Stored, but not past this run: not persisted.
    EXPECT_FALSE(rig.manager->put_persistent("k", "acme", "{\"a\":1}"));
    EXPECT_FALSE(rig.manager->keeps_across_runs());
    rig.manager->put("pr:list:acme:p:all", "acme", 60, "[]");
    // The write reported false, but the row can be read: false here means "will not outlast this
    // run" and not "was not stored".
    ASSERT_TRUE(rig.manager->get("k"));
    EXPECT_EQ(rig.manager->get("k")->payload, "{\"a\":1}");
    EXPECT_TRUE(rig.manager->get("pr:list:acme:p:all"));
    EXPECT_EQ(rig.manager->status(), (CacheStatus{true, false, false}));
    EXPECT_FALSE(file_exists(rig.db_path));
    // Opening a database file creates its parent directory, so a missing directory shows that no
    // such open was tried.
    EXPECT_FALSE(std::filesystem::exists(rig.db_path.parent_path()));

    // Clearing starts an empty one; the rows are gone, and still nothing is on disk.
    ASSERT_TRUE(rig.manager->clear(std::nullopt));
    EXPECT_FALSE(rig.manager->get("k"));
    rig.manager->put("k2", "acme", 60, "[]");
    EXPECT_TRUE(rig.manager->get("k2"));
    EXPECT_FALSE(file_exists(rig.db_path));

    auto const warnings = sink->events_with_message("보안 저장소를 사용할 수 없어 캐시를 이번 실행 동안만 메모리에 둡니다");
    // One warning, although the clear made the manager set up a memory database twice.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, DiagLevel::warn);
    EXPECT_NE(warnings[0].field("error")->find("Cannot autolaunch"), std::string::npos);
    EXPECT_TRUE(sink->events_with_message(degraded_message).empty());

    // A keyring that answers by the next open gets the key and the file again.
    rig.secrets->set_failure(std::nullopt);
    // The clear drops the memory database, so the next write has to open again and then finds a
    // keyring that answers. Rows kept in memory are not carried over.
    ASSERT_TRUE(rig.manager->clear(std::nullopt));
    rig.manager->put("k3", "acme", 60, "[]");
    EXPECT_TRUE(file_exists(rig.db_path));
    EXPECT_TRUE(rig.secrets->get_secret("@cache").value().has_value());
    EXPECT_TRUE(rig.manager->keeps_across_runs());
    EXPECT_TRUE(rig.manager->put_persistent("k", "acme", "{}"));
}

TEST(CacheManager, ARowSealedForAnotherKeyIsAMissAndIsDeleted)
{
    auto sink = std::make_shared<CapturingSink>();
    ScopedDiagSink installed(sink);
    ManagerRig rig;
    rig.manager->put("pr:detail:acme:r:1", "acme", 120, "{\"id\":1}");
    rig.manager->put("pr:detail:acme:r:2", "acme", 120, "{\"id\":2}");
    {
        RawDb raw(rig.db_path);
        // The sealed bytes of row 1 now sit under the key of row 2, where they cannot be
        // decrypted.
        raw.set_payload("pr:detail:acme:r:2", raw.entry("pr:detail:acme:r:1")->payload);
    }
    EXPECT_FALSE(rig.manager->get("pr:detail:acme:r:2"));
    // One bad row is a miss and gets deleted, so the next fetch can fill it again; the rest of the
    // cache stays in use.
    EXPECT_FALSE(rig.manager->degraded());
    RawDb raw(rig.db_path);
    EXPECT_EQ(raw.keys(), std::vector<std::string>{"pr:detail:acme:r:1"});

    auto const misses = sink->events_with_message("캐시 조회 실패 — 미스로 처리");
    ASSERT_EQ(misses.size(), 1u);
    // Logged at debug level, because an ordinary cache row can be fetched again. The row dropped
    // by get_or_unavailable below is logged as a warning.
    EXPECT_EQ(misses[0].level, DiagLevel::debug);
    EXPECT_EQ(*misses[0].field("key"), "pr:detail:acme:r:2");
    EXPECT_NE(misses[0].field("error")->find("캐시 복호화 실패"), std::string::npos);

    // get_or_unavailable sets such a row aside as well, with a warning: it reads as missing,
    // so that the store it belongs to goes on from empty instead of failing for good.
    raw.set_payload("pr:detail:acme:r:1", std::vector<std::uint8_t>(5, 0));
    auto unreadable = rig.manager->get_or_unavailable("pr:detail:acme:r:1");
    ASSERT_TRUE(unreadable);
    EXPECT_FALSE(unreadable->has_value());
    EXPECT_TRUE(raw.keys().empty());
    EXPECT_FALSE(rig.manager->degraded());
    auto const set_aside = sink->events_with_message("읽을 수 없는 저장 행을 버립니다");
    ASSERT_EQ(set_aside.size(), 1u);
    EXPECT_EQ(set_aside[0].level, DiagLevel::warn);
    EXPECT_EQ(*set_aside[0].field("key"), "pr:detail:acme:r:1");
    EXPECT_NE(set_aside[0].field("error")->find("캐시 레코드가 손상되었습니다"), std::string::npos);
}

TEST(CacheManager, PersistentRowsNeverExpire)
{
    ManagerRig rig;
    EXPECT_TRUE(rig.manager->put_persistent("repository-pins:v1:abc", "acme", "{}"));
    RawDb raw(rig.db_path);
    EXPECT_EQ(raw.entry("repository-pins:v1:abc")->ttl_seconds, never_expires_ttl);
    // A hundred years of 365 days. The age must stay below the stored lifetime, and the comparison
    // must not overflow with so large a ttl.
    rig.clock->advance(std::chrono::hours(24 * 365 * 100));
    auto entry = rig.manager->get("repository-pins:v1:abc");
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->expired);
}

TEST(CacheManager, SettingsAreWrittenAndTheirFailuresDropped)
{
    ManagerRig rig;
    rig.manager->put_setting("last_org", "acme");
    rig.manager->put_setting("last_project", "web");
    {
        RawDb raw(rig.db_path);
        EXPECT_EQ(raw.text("SELECT group_concat(key || '=' || value, ',') FROM (SELECT * FROM app_setting ORDER BY key)"),
                  "last_org=acme,last_project=web");
        raw.execute("DROP TABLE app_setting");
    }
    // The table is gone, so this write fails. Unlike a failed put of an entry, it leaves the cache
    // in use, since losing a remembered setting is no reason to give up the rest.
    rig.manager->put_setting("last_org", "contoso");
    EXPECT_FALSE(rig.manager->degraded());
}

TEST(CacheManager, SwitchingOffRemovesTheFilesAndClearsStale)
{
    ManagerRig rig;
    rig.manager->put("k", "acme", 60, "[]");
    auto const db_path = rig.db_path;
    // Planted by hand, since the database does not leave these files behind by itself here.
    // Removal has to take them along with the main file.
    for (auto const suffix : {"-wal", "-shm", "-journal"})
        std::ofstream(companion(db_path, suffix)) << "x";
    // Set beforehand so that the status check at the end proves that switching off clears it.
    rig.manager->set_stale(true);

    ASSERT_TRUE(rig.manager->set_enabled(false));
    EXPECT_FALSE(rig.preferences->cache_enabled());
    EXPECT_FALSE(file_exists(db_path));
    for (auto const suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(file_exists(companion(db_path, suffix))) << suffix;
    // The connection must be closed as well as the file unlinked, or the process would go on
    // holding the deleted file.
    EXPECT_FALSE(holds_deleted_file(db_path));
    EXPECT_EQ(rig.manager->status(), (CacheStatus{false, false, false}));

    // Nothing left to remove is no failure either.
    ASSERT_TRUE(rig.manager->set_enabled(false));
}

TEST(CacheManager, ASavingFailureOfTheSwitchChangesNothing)
{
    ManagerRig rig;
    rig.manager->put("k", "acme", 60, "[]");
    rig.manager->set_stale(true);
    // The switch is saved before any file is touched. If saving fails, the call returns that error
    // while the database and the stale mark are as they were.
    rig.preferences->save_failure = AppError::internal("설정 저장 실패: disk full");
    auto switched = rig.manager->set_enabled(false);
    ASSERT_FALSE(switched);
    EXPECT_EQ(switched.error(), AppError::internal("설정 저장 실패: disk full"));
    EXPECT_TRUE(file_exists(rig.db_path));
    EXPECT_TRUE(rig.manager->stale());
}

TEST(CacheManager, ClearingOneOrganisationKeepsTheRestAndStale)
{
    ManagerRig rig;
    rig.manager->put("pr:list:acme:web:all", "acme", 60, "[]");
    // Neither this key nor the pins key below contains the organisation's name, so both are found
    // through the organisation stored with the row.
    rig.manager->put("pr:viewed:v1:aa:bb", "acme", 7'776'000, "{}");
    EXPECT_TRUE(rig.manager->put_persistent("repository-pins:v1:cc", "acme", "{}"));
    // Filed under an account marker instead of an organisation, which is why clearing acme leaves
    // it alone.
    EXPECT_TRUE(rig.manager->put_persistent("comment:preset:v1:dd", "@account-settings", "{}"));
    rig.manager->put("pr:list:contoso:web:all", "contoso", 60, "[]");
    rig.manager->set_stale(true);

    ASSERT_TRUE(rig.manager->clear("acme"));
    RawDb raw(rig.db_path);
    EXPECT_EQ(raw.keys(), (std::vector<std::string>{"comment:preset:v1:dd", "pr:list:contoso:web:all"}));
    // Clearing one organisation keeps the mark, while clearing everything or switching off resets
    // it.
    EXPECT_TRUE(rig.manager->stale());

    rig.preferences->switch_cache(false);
    EXPECT_TRUE(rig.manager->clear("contoso"));
    // With the cache switched off, clearing one organisation reports success without touching the
    // rows, so both are still there.
    EXPECT_EQ(raw.keys().size(), 2u);
}

TEST(CacheManager, ClearingEverythingRemovesTheFileAndTheNextWriteStartsAnew)
{
    ManagerRig rig;
    rig.manager->put("k1", "acme", 60, "[]");
    rig.manager->set_stale(true);
    ASSERT_TRUE(rig.manager->clear(std::nullopt));
    EXPECT_FALSE(file_exists(rig.db_path));
    // The handle has to go together with the name; otherwise the next write could land in the
    // unlinked file instead of a new one.
    EXPECT_FALSE(holds_deleted_file(rig.db_path));
    EXPECT_FALSE(rig.manager->stale());

    rig.manager->put("k2", "acme", 60, "[]");
    EXPECT_TRUE(file_exists(rig.db_path));
    RawDb raw(rig.db_path);
    // Just k2, which shows that the new file did not take over the old row.
    EXPECT_EQ(raw.keys(), std::vector<std::string>{"k2"});
}

TEST(CacheManager, AnUndeletableFileFailsTheClearAndKeepsStale)
{
    ManagerRig rig;
    // Clearing everything tries to remove the file even while the cache is switched off, unlike
    // clearing one organisation. Switching off also keeps the manager from opening the path first.
    rig.preferences->switch_cache(false);
    // A non-empty directory where the file should be: unlink refuses it even for root.
    std::filesystem::create_directories(rig.db_path / "inner");
    rig.manager->set_stale(true);
    auto cleared = rig.manager->clear(std::nullopt);
    ASSERT_FALSE(cleared);
    EXPECT_EQ(cleared.error().kind(), AppErrorKind::cache_unavailable);
    EXPECT_TRUE(std::string(cleared.error().text()).starts_with("캐시 파일 삭제 실패: ")) << cleared.error().text();
    // Something has to follow the fixed words, so that the message carries the reason for the
    // failure.
    EXPECT_GT(cleared.error().text().size(), std::string_view("캐시 파일 삭제 실패: ").size());
    // The mark is reset after a successful removal and not before, so a failed clear does not hide
    // that the data is stale.
    EXPECT_TRUE(rig.manager->stale());
}

TEST(CacheManager, RemovalWaitsForAnOperationInFlight)
{
    ManagerRig rig;
    // A copy of the shared handle stands in for an operation that is still using the database.
    auto held = rig.manager->connection();
    ASSERT_TRUE(held);
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        EXPECT_TRUE(rig.manager->remove_cache_files());
        removed = true;
    });
    // While a reference is out, the file must stay, or the holder would write to a ghost.
    // A removal that does not wait finishes well within this bound.
    for (int i = 0; i < 200 && !removed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(removed);
    EXPECT_TRUE(file_exists(rig.db_path));
    // Must come before the join: the remover is waiting for this reference, so joining first would
    // never return.
    held.reset();
    remover.join();
    EXPECT_TRUE(removed);
    EXPECT_FALSE(file_exists(rig.db_path));
}

// Time this thread spent on the processor. Sleeping or blocking does not add to it, while a loop
// that keeps checking does.
std::chrono::nanoseconds this_thread_cpu_time()
{
    timespec spent{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

TEST(CacheManager, RemovalWaitsWithoutSpinning)
{
    ManagerRig rig;
    auto held = rig.manager->connection();
    ASSERT_TRUE(held);
    std::chrono::nanoseconds spent{};
    std::thread remover([&] {
        // Both readings have to be taken inside the remover, because the clock belongs to the
        // calling thread. The main thread reads spent after the join, so no atomic is needed.
        auto const before = this_thread_cpu_time();
        EXPECT_TRUE(rig.manager->remove_cache_files());
        spent = this_thread_cpu_time() - before;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.reset();
    remover.join();
    EXPECT_FALSE(file_exists(rig.db_path));
    // Waiting 300 ms for the reference costs next to nothing; a polling wait burns all of it.
    EXPECT_LT(spent, std::chrono::milliseconds(60));
}

// A switch-off that lands after an opener has looked at the switch and before it has taken
// the lock: the first look is answered as it was, and the switch-off runs just after it.
class SwitchedOffAfterTheFirstLook final : public PreferencesStore {
public:
    std::optional<std::string> system_locale() const override { return std::nullopt; }
    StoredPersonalization personalization() const override { return {}; }
    Status set_personalization(StoredPersonalization const&) override { return {}; }
    bool cache_enabled() const override
    {
        // Read before the callback runs, so the caller gets the old answer even though the switch
        // changes during the call.
        bool const enabled = enabled_;
        // The exchange empties the callback before running it. Switching off may look at this
        // preference again, and a callback still in place would then call itself without end.
        if (auto run = std::exchange(switch_off, {}))
            run();
        return enabled;
    }
    Status set_cache_enabled(bool enabled) override
    {
        enabled_ = enabled;
        return {};
    }
    std::optional<std::uint64_t> poll_interval_secs() const override { return std::nullopt; }
    Status set_poll_interval_secs(std::optional<std::uint64_t>) override { return {}; }
    std::vector<WatchTargetPref> watch_targets() const override { return {}; }
    Status set_watch_targets(std::vector<WatchTargetPref> const&) override { return {}; }

    // Mutable because cache_enabled() is const and has to use it up.
    mutable std::function<void()> switch_off;

private:
    bool enabled_ = true;
};

TEST(CacheManager, ASwitchOffWhileAFirstOpenWaitsLeavesNoDatabase)
{
    TempDir dir;
    auto const db_path = dir.path() / "cache.sqlite3";
    auto preferences = std::make_shared<SwitchedOffAfterTheFirstLook>();
    auto manager = std::make_shared<CacheManager>(db_path, std::make_shared<InMemorySecretStore>(), preferences,
                                                  testing::make_test_clock());
    // Set after the manager exists, since the callback calls back into it. It fires inside the
    // first connection() below.
    preferences->switch_off = [&] { ASSERT_TRUE(manager->set_enabled(false)); };
    // The opener saw the switch on, so it must look again once it holds the lock. Trusting the
    // first look would create a database just after the switch-off had removed the files.
    EXPECT_EQ(manager->connection(), nullptr);
    manager->put("k", "acme", 60, "v");
    EXPECT_FALSE(file_exists(db_path));
    EXPECT_FALSE(manager->status().enabled);
}

TEST(CacheManager, InMemoryWithoutAPath)
{
    auto secrets = std::make_shared<InMemorySecretStore>();
    auto preferences = std::make_shared<testing::FakePreferences>();
    // Without a path the database lives in memory from the start, even though the secret store
    // works.
    CacheManager manager(std::nullopt, secrets, preferences, testing::make_test_clock());
    manager.put("k", "acme", 60, "v");
    auto entry = manager.get("k");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->payload, "v");
    ASSERT_TRUE(manager.clear(std::nullopt));
    EXPECT_FALSE(manager.get("k"));
}

TEST(CacheManager, ConcurrentFirstUsersShareOneOpen)
{
    ManagerRig rig;
    std::vector<std::thread> users;
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates under them.
    std::vector<SharedCacheDb> seen(8);
    for (std::size_t i = 0; i < seen.size(); ++i)
        users.emplace_back([&, i] { seen[i] = rig.manager->connection(); });
    for (auto& user : users)
        user.join();
    // Comparing addresses shows that all eight got the same database and not one each.
    for (auto const& db : seen)
        EXPECT_EQ(db.get(), seen[0].get());
    // Eight null handles would pass the comparison above, so one has to be checked for a real
    // connection.
    EXPECT_NE(seen[0], nullptr);
}

} // namespace
} // namespace brinkel::cache
