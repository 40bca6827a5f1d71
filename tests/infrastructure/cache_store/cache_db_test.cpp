/*
 * Exercises the database layer beneath the cache manager: opening the file, its schema and
 * permissions, encrypted entries, lifetimes, deletions and the lock. The tests write through the
 * layer's free functions and look at the result through RawDb, a second connection to the same
 * file that shows stored bytes and plants rows the layer would not write itself. Time comes from a
 * manual clock shared with the open database, so ages are exact seconds. A recurring distinction
 * is between an absent entry, which is a successful empty result, and an unreadable one, which is
 * an error.
 */
#include <algorithm>
#include <chrono>
#include <fstream>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "infrastructure/cache/cache_db.hpp"
#include "infrastructure/cache/cache_entries.hpp"
#include "infrastructure/cache/cache_schema.hpp"
#include "support/sha256.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"

namespace brinkel::cache {
namespace {

using namespace std::chrono_literals;
using testing::RawDb;
using testing::RawEntry;
using testing::TempDir;

class CacheDbTest : public ::testing::Test {
protected:
    // Turns a failed open into an exception, because ASSERT macros need a void function and this
    // helper returns the handle. Each call opens the path again with a new test cipher and the
    // fixture's clock.
    SharedCacheDb open()
    {
        auto db = open_cache_db_file(path, testing::make_test_cipher(), clock);
        if (!db)
            throw std::runtime_error(app_error_message(db.error()));
        return *db;
    }

    TempDir dir;
    // The directories a and b are missing at first, so a successful open also proves that the
    // parents get created.
    std::filesystem::path path = dir.path() / "a" / "b" / "cache.sqlite3";
    std::shared_ptr<ManualWallClock> clock = testing::make_test_clock();
};

// Returns 0 when stat fails, a value that none of the expected modes can equal, so a missing path
// fails the comparison.
unsigned mode_of(std::filesystem::path const& path)
{
    // The word struct is needed because the function of the same name hides the type.
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    // Drops the file type bits and keeps the permissions together with the setuid, setgid and
    // sticky bits, so a stray special bit would fail the test as well.
    return info.st_mode & 07777;
}

TEST_F(CacheDbTest, SchemaIsTheExactTextAndDefinesTheTables)
{
    // The digest of the text the file has always been created with, comments included.
    EXPECT_EQ(cache_schema_sql.size(), 987u);
    EXPECT_EQ(sha256_hex(cache_schema_sql), "625879cec8668e2c899298191dae5ae1ba44ee160977821c8b2dda380aa028ed");

    auto db = open();
    RawDb raw(path);
    // The name filter leaves out SQLite's internal objects, such as the automatic index behind a
    // TEXT primary key.
    EXPECT_EQ(raw.text("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                       "WHERE name NOT LIKE 'sqlite_%' ORDER BY name)"),
              "app_setting,build_snapshot,cache_entry,idx_cache_fetched,idx_cache_org");
    // Each column reads as name, type, NOT NULL flag and place in the primary key. For example,
    // "cache_key TEXT 0 1" is a primary key declared without NOT NULL. The column order counts
    // too, since raw INSERT statements in these tests give values by position.
    EXPECT_EQ(raw.text("SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || pk, ',') "
                       "FROM pragma_table_info('cache_entry')"),
              "cache_key TEXT 0 1,payload BLOB 1 0,fetched_at INTEGER 1 0,ttl_seconds INTEGER 1 0,org_name TEXT 1 0");
    EXPECT_EQ(raw.text("SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || pk, ',') "
                       "FROM pragma_table_info('build_snapshot')"),
              "build_id INTEGER 0 1,pipeline_id INTEGER 1 0,status TEXT 1 0,result TEXT 0 0,notified_at INTEGER 0 0");
    EXPECT_EQ(raw.text("SELECT group_concat(name, ',') FROM pragma_index_info('idx_cache_org')"), "org_name");
    EXPECT_EQ(raw.text("SELECT group_concat(name, ',') FROM pragma_index_info('idx_cache_fetched')"), "fetched_at");
    // No journal mode is chosen: SQLite's rollback journal stays.
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "delete");
}

TEST_F(CacheDbTest, OpeningCreatesPrivateDirectoriesAndFileAndKeepsRows)
{
    {
        // The inner scope lets go of the first handle, so the read further down comes from a
        // database opened anew.
        auto db = open();
        ASSERT_TRUE(put_cache_entry(*db, "org:projects:acme", "[]", 86'400, "acme"));
    }
    EXPECT_EQ(mode_of(dir.path() / "a"), 0700u);
    EXPECT_EQ(mode_of(dir.path() / "a" / "b"), 0700u);
    EXPECT_EQ(mode_of(path), 0600u);

    auto reopened = open();
    auto entry = get_cache_entry(*reopened, "org:projects:acme");
    ASSERT_TRUE(entry);
    ASSERT_TRUE(entry->has_value());
    // The second open was given its own cipher object. Decryption works because make_test_cipher
    // yields a matching key each time.
    EXPECT_EQ((*entry)->payload, "[]");
}

TEST_F(CacheDbTest, AFileUnderAnotherFileCannotBeOpened)
{
    std::filesystem::create_directories(dir.path());
    { std::ofstream(dir.path() / "a") << "not a directory"; }
    auto db = open_cache_db_file(path, testing::make_test_cipher(), clock);
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().kind(), AppErrorKind::cache_unavailable);
}

TEST_F(CacheDbTest, PutStoresAnEncryptedRowBoundToItsKey)
{
    auto db = open();
    std::string const payload = R"([{"id":1,"title":"secret title"}])";
    ASSERT_TRUE(put_cache_entry(*db, "pr:list:acme:web:all", payload, 60, "acme"));

    RawDb raw(path);
    auto row = raw.entry("pr:list:acme:web:all");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fetched_at, testing::test_start_seconds);
    EXPECT_EQ(row->ttl_seconds, 60);
    EXPECT_EQ(row->org_name, "acme");
    // Sealing adds a fixed 28 bytes to the payload, so the stored size can be worked out from the
    // plain one.
    ASSERT_EQ(row->payload.size(), payload.size() + 28);
    std::string const stored_bytes(row->payload.begin(), row->payload.end());
    EXPECT_EQ(stored_bytes.find("secret title"), std::string::npos);
    // The bytes must be stored as a BLOB; the column type alone would not stop SQLite from keeping
    // text there.
    EXPECT_EQ(raw.text("SELECT typeof(payload) FROM cache_entry"), "blob");

    // The same bytes under another key are refused, not read as that key's value.
    raw.insert_entry(RawEntry{"pr:list:acme:api:all", row->payload, row->fetched_at, 60, "acme"});
    auto moved = get_cache_entry(*db, "pr:list:acme:api:all");
    ASSERT_FALSE(moved);
    // Decryption takes the key of the row into account, so a sealed payload copied to another key
    // fails as an error and not as a miss. The row it came from stays readable.
    EXPECT_EQ(moved.error(), AppError::cache_unavailable("캐시 복호화 실패"));
    auto original = get_cache_entry(*db, "pr:list:acme:web:all");
    ASSERT_TRUE(original && original->has_value());
    EXPECT_EQ((*original)->payload, payload);
}

TEST_F(CacheDbTest, WritingAKeyAgainReplacesTheWholeRow)
{
    auto db = open();
    ASSERT_TRUE(put_cache_entry(*db, "build:list:acme:web:*", "[1]", 30, "acme"));
    // Moving the clock makes the second write tell apart from the first by its stamp: the start
    // time plus 25.
    clock->advance(25s);
    ASSERT_TRUE(put_cache_entry(*db, "build:list:acme:web:*", "[2]", 45, "contoso"));

    RawDb raw(path);
    auto rows = raw.entries();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fetched_at, testing::test_start_seconds + 25);
    EXPECT_EQ(rows[0].ttl_seconds, 45);
    // The organisation is replaced with the rest, so a later deletion by organisation finds the
    // row under contoso and no longer under acme.
    EXPECT_EQ(rows[0].org_name, "contoso");
    auto entry = get_cache_entry(*db, "build:list:acme:web:*");
    ASSERT_TRUE(entry && entry->has_value());
    EXPECT_EQ((*entry)->payload, "[2]");
}

TEST_F(CacheDbTest, MissingKeyIsAbsent)
{
    auto db = open();
    auto entry = get_cache_entry(*db, "pr:list:nobody");
    // Success with an empty value means that the key is not there; an error would mean that the
    // read itself failed.
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->has_value());
}

TEST_F(CacheDbTest, LifetimesAtTheirBoundaries)
{
    // The cases follow one rule. Negative times count as 0, the age is the read time minus the
    // stamp but never below 0, and an entry is expired once its age reaches its ttl. A stamp of
    // -50 read at 30 therefore has age 30, not 80, and is fresh at ttl 60; read at 60 it has
    // expired. A stamp in the future has age 0, so ttl 60 is fresh and ttl 0 is expired.
    constexpr std::int64_t now = testing::test_start_seconds;
    constexpr std::int64_t forever = std::numeric_limits<std::int64_t>::max();
    struct Row {
        char const* name;
        std::int64_t stored_fetched_at;
        std::int64_t ttl_seconds;
        std::int64_t read_at;
        bool expired;
        std::uint64_t fetched_at;
    };
    Row const rows[] = {
        {"ttl 60 read after 59 s", now, 60, now + 59, false, now},
        {"ttl 60 read after 60 s", now, 60, now + 60, true, now},
        {"ttl 0 read at once", now, 0, now, true, now},
        {"negative ttl", now, -5, now, true, now},
        {"stamped in the future", now + 100, 60, now, false, now + 100},
        {"stamped in the future with ttl 0", now + 100, 0, now, true, now + 100},
        {"negative fetched_at", -50, 60, 30, false, 0},
        {"negative fetched_at, old", -50, 60, 60, true, 0},
        {"never expires", 0, forever, now + 3'000'000'000, false, 0},
        {"clock before the epoch", now, 1, -10, false, now},
        {"clock before the epoch, ttl 0", now, 0, -10, true, now},
    };
    auto db = open();
    RawDb raw(path);
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Sealed by the database layer itself, then stamped as the case needs.
        ASSERT_TRUE(put_cache_entry(*db, "case", "{}", row.ttl_seconds, "acme"));
        // Needs no WHERE because each round writes the same key, leaving one row. Changing the
        // stamp does not disturb decryption, so fetched_at is not part of what the payload is
        // sealed with.
        raw.execute("UPDATE cache_entry SET fetched_at = " + std::to_string(row.stored_fetched_at));
        clock->set(std::chrono::system_clock::time_point(std::chrono::seconds(row.read_at)));
        auto entry = get_cache_entry(*db, "case");
        ASSERT_TRUE(entry && entry->has_value());
        EXPECT_EQ((*entry)->expired, row.expired);
        EXPECT_EQ((*entry)->fetched_at, row.fetched_at);
    }
}

TEST_F(CacheDbTest, WrittenBeforeTheEpochIsStampedZero)
{
    auto db = open();
    clock->set(std::chrono::system_clock::time_point(-3s));
    ASSERT_TRUE(put_cache_entry(*db, "k", "v", 10, "acme"));
    RawDb raw(path);
    // Three seconds before the epoch would be -3; the write stores 0 instead.
    EXPECT_EQ(raw.entry("k")->fetched_at, 0);
}

TEST_F(CacheDbTest, ShortStoredPayloadIsCorruptNotAMiss)
{
    auto db = open();
    ASSERT_TRUE(put_cache_entry(*db, "k", "value", 10, "acme"));
    RawDb raw(path);
    // Twelve bytes are fewer than the 28 that sealing adds even to an empty payload, so this is
    // reported as a damaged record before decryption could be the complaint.
    raw.set_payload("k", std::vector<std::uint8_t>(12, 0x01));
    auto entry = get_cache_entry(*db, "k");
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error(), AppError::cache_unavailable("캐시 레코드가 손상되었습니다"));
}

TEST_F(CacheDbTest, ColumnsOfTheWrongTypeFailTheRead)
{
    auto db = open();
    ASSERT_TRUE(put_cache_entry(*db, "k", "value", 10, "acme"));
    RawDb raw(path);
    // SQLite keeps the word as text in the INTEGER column. The read must not turn it into 0, and
    // its error has to name the column.
    raw.execute("UPDATE cache_entry SET ttl_seconds = 'soon'");
    auto entry = get_cache_entry(*db, "k");
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error().kind(), AppErrorKind::cache_unavailable);
    EXPECT_NE(entry.error().text().find("ttl_seconds"), std::string_view::npos) << entry.error().text();
}

TEST_F(CacheDbTest, PrefixDeletionIgnoresAsciiCaseAndTakesWildcardsLiterally)
{
    auto db = open();
    // The keys differ in letter case, in a longer name, and in characters that LIKE or its escape
    // would treat specially. In C++ source "a\\b" holds one backslash and "a\\\\b" holds two.
    std::vector<std::string> const keys = {
        "pr:list:acme:web:all", "PR:LIST:ACME:web:all", "pr:list:acmex:web:all", "pr:list:a_b:web:all",
        "pr:list:axb:web:all",  "pr:list:%:web:all",    "pr:list:zz:web:all",    "pr:list:a\\b:web:all",
        "pr:list:a\\\\b:web:all",
    };
    for (auto const& key : keys)
        ASSERT_TRUE(put_cache_entry(*db, key, "[]", 60, "org"));

    struct Row {
        std::string prefix;
        std::vector<std::string> removed;
    };
    // Rows run in turn on the same table. An unescaped "a_b" would also take axb, and an unescaped
    // "%" would take whatever has a name followed by a colon. The colon at the end of the prefix
    // is what spares acmex.
    std::vector<Row> const rows = {
        {"pr:list:acme:", {"PR:LIST:ACME:web:all", "pr:list:acme:web:all"}},
        {"pr:list:a_b:", {"pr:list:a_b:web:all"}},
        {"pr:list:%:", {"pr:list:%:web:all"}},
        {"pr:list:a\\b:", {"pr:list:a\\b:web:all"}},
        {"pr:list:nothing:", {}},
    };
    RawDb raw(path);
    auto remaining = raw.keys();
    for (auto const& row : rows) {
        SCOPED_TRACE(row.prefix);
        ASSERT_TRUE(delete_cache_prefix(*db, row.prefix));
        auto const now_left = raw.keys();
        std::vector<std::string> removed;
        // Compares with the keys left by the previous row, so each case accounts for its own
        // deletions alone. The lists must be in the order in which raw.keys() returns them.
        for (auto const& key : remaining) {
            if (std::find(now_left.begin(), now_left.end(), key) == now_left.end())
                removed.push_back(key);
        }
        EXPECT_EQ(removed, row.removed);
        remaining = now_left;
    }
    EXPECT_EQ(remaining, (std::vector<std::string>{"pr:list:a\\\\b:web:all", "pr:list:acmex:web:all",
                                                   "pr:list:axb:web:all", "pr:list:zz:web:all"}));
}

TEST(LikeEscaping, EscapesTheWildcardsAndItsOwnEscape)
{
    // Without the C++ escapes, a_b%c\d becomes a\_b\%c\\d. The backslash has to be doubled as
    // well, or it would act as an escape for the character after it.
    EXPECT_EQ(escape_like_prefix("pr:list:a_b%c\\d:"), "pr:list:a\\_b\\%c\\\\d:");
    EXPECT_EQ(escape_like_prefix("plain"), "plain");
}

TEST_F(CacheDbTest, OrganisationDeletionMatchesTheNameExactly)
{
    auto db = open();
    ASSERT_TRUE(put_cache_entry(*db, "k1", "[]", 60, "a_b"));
    ASSERT_TRUE(put_cache_entry(*db, "k2", "[]", 60, "axb"));
    ASSERT_TRUE(put_cache_entry(*db, "k3", "[]", 60, "%"));
    ASSERT_TRUE(put_cache_entry(*db, "k4", "[]", 60, "A_B"));
    ASSERT_TRUE(delete_cache_org(*db, "a_b"));
    ASSERT_TRUE(delete_cache_org(*db, "%"));
    // Deleting an organisation without rows succeeds. Of the rest, k4 survives because this match
    // respects letter case, unlike deletion by prefix, and k2 survives because the underscore is
    // no wildcard.
    ASSERT_TRUE(delete_cache_org(*db, "nobody"));
    RawDb raw(path);
    EXPECT_EQ(raw.keys(), (std::vector<std::string>{"k2", "k4"}));
}

TEST_F(CacheDbTest, KeyDeletionAndAppSettings)
{
    auto db = open();
    ASSERT_TRUE(put_cache_entry(*db, "k1", "[]", 60, "acme"));
    ASSERT_TRUE(put_cache_entry(*db, "k2", "[]", 60, "acme"));
    ASSERT_TRUE(delete_cache_key(*db, "k1"));
    // Deleting a key that is already gone is a success, so callers need not check first.
    ASSERT_TRUE(delete_cache_key(*db, "k1"));
    ASSERT_TRUE(upsert_app_setting(*db, "last_org", "acme"));
    ASSERT_TRUE(upsert_app_setting(*db, "last_org", "contoso"));
    RawDb raw(path);
    EXPECT_EQ(raw.keys(), (std::vector<std::string>{"k2"}));
    EXPECT_EQ(raw.text("SELECT group_concat(key || '=' || value) FROM app_setting"), "last_org=contoso");
}

TEST_F(CacheDbTest, ALockLeftByAnExceptionStaysPoisoned)
{
    auto db = open();
    try {
        auto lock = lock_cache_db(*db);
        ASSERT_TRUE(lock);
        // The lock is released while the exception unwinds the stack, and that is what marks it as
        // poisoned: the statement may have stopped halfway.
        throw std::runtime_error("mid-statement");
    } catch (std::runtime_error const&) {
    }
    // Two attempts, because the first refusal must not clear the mark and let the second through.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto written = put_cache_entry(*db, "k", "v", 1, "acme");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), AppError::cache_unavailable("캐시 잠금 획득 실패"));
    }
}

TEST(CacheDbInMemory, WorksWithoutAFile)
{
    auto clock = testing::make_test_clock();
    auto db = open_cache_db_in_memory(testing::make_test_cipher(), clock);
    ASSERT_TRUE(db);
    // The first star opens the result and the second the shared handle inside it.
    ASSERT_TRUE(put_cache_entry(**db, "k", "v", 10, "acme"));
    auto entry = get_cache_entry(**db, "k");
    ASSERT_TRUE(entry && entry->has_value());
    EXPECT_EQ(**entry, (CachedEntry{"v", static_cast<std::uint64_t>(testing::test_start_seconds), false}));
}

} // namespace
} // namespace brinkel::cache
