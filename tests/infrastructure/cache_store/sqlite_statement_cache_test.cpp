/*
 * Checks how SqliteConnection reuses prepared statements, using an in-memory table that holds 1, 2
 * and 3. A statement from prepare_cached is on loan while its handle lives and returns when the
 * handle is destroyed, so the tests steer reuse with scopes. Overlapping loans of one text must
 * not disturb each other, and a returned statement must come back rewound and unbound.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <sqlite3.h>

#include "infrastructure/cache/sqlite.hpp"
#include "support/app_error.hpp"

namespace brinkel::cache {
namespace {

// The bound value picks the first row and the ordering fixes the rest, so a value read tells which
// binding and position produced it.
constexpr std::string_view numbers_sql = "SELECT value FROM numbers WHERE value >= ?1 ORDER BY value";

SqliteConnection numbers_connection()
{
    auto connection = SqliteConnection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    EXPECT_TRUE(connection.has_value());
    EXPECT_TRUE(connection->execute_batch("CREATE TABLE numbers(value INTEGER); INSERT INTO numbers VALUES (1), (2), (3);"));
    return std::move(*connection);
}

std::int64_t next_value(SqliteStatement& statement)
{
    auto row = statement.step();
    EXPECT_TRUE(row.has_value() && *row);
    auto value = statement.column_int64(0);
    EXPECT_TRUE(value.has_value());
    // -1 is not in the table, so a failed read cannot pass for an expected value.
    return value.value_or(-1);
}

TEST(SqliteStatementCache, AStatementLentOutIsNotLentAgain)
{
    SqliteConnection connection = numbers_connection();
    auto first = connection.prepare_cached(numbers_sql);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(first->bind_int64(1, 2));
    EXPECT_EQ(next_value(*first), 2);

    // The same text while the first is mid-read: its own statement, the first one undisturbed.
    auto second = connection.prepare_cached(numbers_sql);
    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(second->bind_int64(1, 1));
    EXPECT_EQ(next_value(*second), 1);
    // The first statement goes on from 2 to 3. Had both handles shared one statement, the new
    // binding and step would have moved it.
    EXPECT_EQ(next_value(*first), 3);
}

TEST(SqliteStatementCache, AReturnedStatementStartsOverWithoutItsBindings)
{
    SqliteConnection connection = numbers_connection();
    {
        auto used = connection.prepare_cached(numbers_sql);
        ASSERT_TRUE(used.has_value());
        ASSERT_TRUE(used->bind_int64(1, 3));
        EXPECT_EQ(next_value(*used), 3);
    }
    {
        // A binding of 3 left over from the scope above would give a row here.
        auto unbound = connection.prepare_cached(numbers_sql);
        ASSERT_TRUE(unbound.has_value());
        // Unbound, the parameter is NULL and nothing compares >= NULL.
        auto row = unbound->step();
        ASSERT_TRUE(row.has_value());
        EXPECT_FALSE(*row);
    }
    auto again = connection.prepare_cached(numbers_sql);
    ASSERT_TRUE(again.has_value());
    ASSERT_TRUE(again->bind_int64(1, 1));
    EXPECT_EQ(next_value(*again), 1);
}

TEST(SqliteStatementCache, AFailedPreparationIsReportedAndNotKept)
{
    SqliteConnection connection = numbers_connection();
    // The second attempt must fail with the same message, which shows that the first left nothing
    // behind to be lent out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        auto statement = connection.prepare_cached("SELECT value FROM missing_table");
        ASSERT_FALSE(statement.has_value());
        EXPECT_NE(app_error_message(statement.error()).find("no such table"), std::string::npos);
    }
}

} // namespace
} // namespace brinkel::cache
