/*
 * Checks the steps that turn diff operations into numbered rows, find the changed rows among them
 * and cut ranges of rows into hunks. The rows from the numbering step feed the other two, so their
 * line numbers must already be right. The expected values pin down that ranges are half-open and
 * that a hunk takes its start numbers from its first row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/diff_rows.hpp"

namespace brinkel {
namespace {

using enum DiffLineKind;

// Each row shows both counters as they stood before it. After deleted "b" at 2, 2 the old counter
// moves on, so added "c" shows 3, 2; it then moves the new counter, and "d" shows 3, 3.
TEST(DiffRows, NumbersCountBeforeEachRow)
{
    struct Case {
        std::string name;
        std::vector<DiffOp> ops;
        std::vector<NumberedDiffRow> rows;
    };
    std::vector<Case> const cases = {
        {"a replaced line between context",
         {{context, "a"}, {deleted, "b"}, {added, "c"}, {context, "d"}},
         {{"a", 1, 1, context}, {"b", 2, 2, deleted}, {"c", 3, 2, added}, {"d", 3, 3, context}}},
        {"a file only on the new side keeps the old counter at 1",
         {{added, "x"}, {added, "y"}},
         {{"x", 1, 1, added}, {"y", 1, 2, added}}},
        {"a file only on the old side keeps the new counter at 1",
         {{deleted, "x"}, {deleted, "y"}},
         {{"x", 1, 1, deleted}, {"y", 2, 1, deleted}}},
        {"no operations", {}, {}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(number_diff_lines(row.ops, 1, 1), row.rows);
    }
}

TEST(DiffRows, ChangedRowsAreCountedFromTheFirstIndex)
{
    std::vector<NumberedDiffRow> const rows{
        {"a", 1, 1, context}, {"b", 2, 2, deleted}, {"c", 3, 2, added}, {"d", 3, 3, context}};
    // The second argument is added to every index: the changed rows 1 and 2 become 6 and 7 when
    // the first row has index 5.
    EXPECT_EQ(collect_changed_line_indexes(rows, 0), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(collect_changed_line_indexes(rows, 5), (std::vector<std::size_t>{6, 7}));

    auto const same = number_diff_lines({{context, "a"}, {context, "b"}}, 1, 1);
    EXPECT_TRUE(collect_changed_line_indexes(same, 0).empty()) << "equal texts have no changed rows";
    EXPECT_TRUE(collect_pr_diff_rows({}, same).empty());
}

TEST(DiffRows, EachRangeBecomesOneHunk)
{
    auto const rows = number_diff_lines(
        {{context, "1"}, {deleted, "2"}, {context, "3"}, {context, "4"}, {added, "5"}, {context, "6"}}, 1, 1);
    auto const hunks = collect_pr_diff_rows({{0, 2}, {3, 6}}, rows);
    std::vector<DiffHunk> const expected{
        {1, 1, {{context, "1"}, {deleted, "2"}}},
        {4, 3, {{context, "4"}, {added, "5"}, {context, "6"}}},
    };
    EXPECT_EQ(hunks, expected);
}

} // namespace
} // namespace brinkel
