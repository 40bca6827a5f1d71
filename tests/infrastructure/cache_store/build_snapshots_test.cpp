/*
 * Checks how build snapshots are written to and read from the build_snapshot table of a real
 * database file. Each test goes through the cache layer and also opens the same path with a raw
 * connection, so that stored values can be inspected or planted without the layer's own
 * conversions. Writing turns enum values into words and the notified flag into a time. Reading
 * turns them back, forgiving unknown words but not a pipeline_id of the wrong type or range.
 */
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/cache/build_snapshots.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"

namespace brinkel::cache {
namespace {

using namespace std::chrono_literals;

class BuildSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = open_cache_db_file(path, testing::make_test_cipher(), clock);
        // A fatal failure in SetUp keeps the test body from running, so no test dereferences an
        // empty db.
        ASSERT_TRUE(opened) << app_error_message(opened.error());
        db = *opened;
    }

    testing::TempDir dir;
    // Built from dir, so dir has to stay declared above it.
    std::filesystem::path path = dir.path() / "cache.sqlite3";
    std::shared_ptr<ManualWallClock> clock = testing::make_test_clock();
    SharedCacheDb db;
};

TEST_F(BuildSnapshotTest, WritesWordsAndTheNotificationTime)
{
    // A false flag is stored as NULL. The true flag of build 8 is stored as the clock's current
    // second, which is still the start time because nothing has advanced it.
    ASSERT_TRUE(upsert_build_snapshot(*db, {7, 3, BuildRunStatus::in_progress, std::nullopt, false}));
    ASSERT_TRUE(upsert_build_snapshot(
        *db, {8, 3, BuildRunStatus::completed, BuildResult::partially_succeeded, true}));
    testing::RawDb raw(path);
    // The inner SELECT fixes the row order before group_concat joins the rows. The coalesce calls
    // matter because || with a NULL operand yields NULL and would lose the whole row from the
    // text.
    EXPECT_EQ(raw.text("SELECT group_concat(build_id || ',' || pipeline_id || ',' || status || ',' || "
                       "coalesce(result, 'NULL') || ',' || coalesce(notified_at, 'NULL'), ';') "
                       "FROM (SELECT * FROM build_snapshot ORDER BY build_id)"),
              "7,3,in_progress,NULL,NULL;8,3,completed,partially_succeeded," + std::to_string(testing::test_start_seconds));
}

TEST_F(BuildSnapshotTest, WritingAnExistingBuildReplacesIt)
{
    ASSERT_TRUE(upsert_build_snapshot(*db, {7, 3, BuildRunStatus::in_progress, std::nullopt, true}));
    clock->advance(90s);
    BuildSnapshot const replaced{7, 4, BuildRunStatus::completed, BuildResult::failed, false};
    ASSERT_TRUE(upsert_build_snapshot(*db, replaced));
    auto loaded = load_build_snapshots(*db);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, std::vector<BuildSnapshot>{replaced});
    testing::RawDb raw(path);
    // The first write left a time here, so NULL shows that a replacement with a false flag does
    // not carry the old time over.
    EXPECT_EQ(raw.text("SELECT notified_at FROM build_snapshot"), std::nullopt);
}

TEST_F(BuildSnapshotTest, StoredWordsReadLeniently)
{
    // The first three fields are SQL literals with their own quotes, pasted into the INSERT as
    // they are, so NULL and numbers can be planted too.
    struct Row {
        char const* status_sql;
        char const* result_sql;
        char const* notified_sql;
        BuildRunStatus status;
        std::optional<BuildResult> result;
        bool notified;
    };
    // An unknown status, such as 'finished', an empty word or the wrong letter case, reads as
    // completed; an unknown result reads as no result. The notified flag depends on the column
    // being non-NULL, not on its value: 0 still counts as notified.
    Row const rows[] = {
        {"'not_started'", "NULL", "NULL", BuildRunStatus::not_started, std::nullopt, false},
        {"'in_progress'", "'succeeded'", "0", BuildRunStatus::in_progress, BuildResult::succeeded, true},
        {"'canceling'", "'canceled'", "NULL", BuildRunStatus::canceling, BuildResult::canceled, false},
        {"'completed'", "'failed'", "12", BuildRunStatus::completed, BuildResult::failed, true},
        {"'finished'", "'partially_succeeded'", "NULL", BuildRunStatus::completed, BuildResult::partially_succeeded, false},
        {"''", "'succeededWithIssues'", "NULL", BuildRunStatus::completed, std::nullopt, false},
        {"'IN_PROGRESS'", "''", "NULL", BuildRunStatus::completed, std::nullopt, false},
    };
    testing::RawDb raw(path);
    for (auto const& row : rows) {
        SCOPED_TRACE(row.status_sql + std::string(" / ") + row.result_sql);
        raw.execute("DELETE FROM build_snapshot");
        raw.execute(std::string("INSERT INTO build_snapshot VALUES (5, 6, ") + row.status_sql + ", " + row.result_sql +
                    ", " + row.notified_sql + ")");
        auto loaded = load_build_snapshots(*db);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->size(), 1u);
        EXPECT_EQ((*loaded)[0], (BuildSnapshot{5, 6, row.status, row.result, row.notified}));
    }
}

TEST_F(BuildSnapshotTest, ARowThatDoesNotReadFailsTheLoad)
{
    testing::RawDb raw(path);
    raw.execute("INSERT INTO build_snapshot VALUES (1, 2, 'completed', NULL, NULL)");
    // SQLite keeps text that it cannot convert in an INTEGER column, so 'two' is really stored.
    // Row 1 is readable, yet the load returns an error rather than a partial list.
    raw.execute("INSERT INTO build_snapshot VALUES (2, 'two', 'completed', NULL, NULL)");
    auto loaded = load_build_snapshots(*db);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().kind(), AppErrorKind::cache_unavailable);
    EXPECT_NE(loaded.error().text().find("pipeline_id"), std::string_view::npos) << loaded.error().text();

    // 4294967296 is 2^32, one more than an unsigned 32-bit integer holds. SQLite stores it without
    // complaint, so the refusal has to come from the load.
    raw.execute("UPDATE build_snapshot SET pipeline_id = 4294967296 WHERE build_id = 2");
    EXPECT_FALSE(load_build_snapshots(*db));
}

} // namespace
} // namespace brinkel::cache
