/*
 * Checks the line diff of two texts in three ways: fixed cases with the exact hunks expected,
 * random files compared with a plain longest common subsequence table, and a bound on the work
 * done for very uneven files. Hunks are rendered to one compact string, so that start numbers,
 * marks and text are compared together. The random test compares changed rows with their line
 * numbers instead, since hunks leave out distant context.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/file_line_diff.hpp"

namespace brinkel {
namespace {

// "@old,new" per hunk, then one mark per line: ' ' context, '-' deleted, '+' added.
std::string render(FileDiff const& diff)
{
    // Each hunk ends with ";", so two hunks that touch cannot read as one. A diff without hunks
    // renders as the empty string, which is what equal files expect.
    std::string out;
    for (auto const& hunk : diff.hunks) {
        out += "@" + std::to_string(hunk.old_start) + "," + std::to_string(hunk.new_start);
        for (auto const& line : hunk.lines) {
            char const mark = line.kind == DiffLineKind::context ? ' ' : line.kind == DiffLineKind::deleted ? '-' : '+';
            out += "|";
            out += mark;
            out += line.content;
        }
        out += ";";
    }
    return out;
}

// Lines 1..count, with the listed line numbers given another text.
std::string file_with_changes(int count, std::vector<int> const& changed)
{
    std::string text;
    for (int n = 1; n <= count; ++n) {
        bool const is_changed = std::find(changed.begin(), changed.end(), n) != changed.end();
        text += (is_changed ? "x" : "l") + std::to_string(n) + "\n";
    }
    return text;
}

std::string file_without(int count, std::vector<int> const& removed)
{
    std::string text;
    for (int n = 1; n <= count; ++n)
        if (std::find(removed.begin(), removed.end(), n) == removed.end())
            text += "l" + std::to_string(n) + "\n";
    return text;
}

// Both ends are included, and the blank after the bar is the context mark: 7 to 9 gives "| l7| l8|
// l9".
std::string context_run(int first, int last)
{
    std::string out;
    for (int n = first; n <= last; ++n)
        out += "| l" + std::to_string(n);
    return out;
}

// Like context_run, with the mark and the letter chosen by the caller: '-', "l", 100, 101 gives
// "|-l100|-l101".
std::string marked_run(char mark, char const* prefix, int first, int last)
{
    std::string out;
    for (int n = first; n <= last; ++n)
        out += std::string("|") + mark + prefix + std::to_string(n);
    return out;
}

struct DiffCase {
    char const* name;
    std::string old_text;
    std::string new_text;
    std::string expected;
};

TEST(FileLineDiff, CutsHunksAsTheDetailViewShowsThem)
{
    std::vector<DiffCase> const cases = {
        {"both empty", "", "", ""},
        {"only the final line feed differs", "a\nb\nc", "a\nb\nc\n", ""},
        {"added file", "", "a\nb\n", "@1,1|+a|+b;"},
        {"deleted file", "a\nb\n", "", "@1,1|-a|-b;"},
        {"a lone line feed is one empty line", "", "\n", "@1,1|+;"},
        {"one line changed mid-file", file_with_changes(20, {}), file_with_changes(20, {10}),
         "@7,7" + context_run(7, 9) + "|-l10|+x10" + context_run(11, 13) + ";"},
        // Removed lines 11 and 18 are rows 10 and 17: the first range ends where the second starts.
        {"changed rows 10 and 17 share a hunk", file_with_changes(30, {}), file_without(30, {11, 18}),
         "@8,8" + context_run(8, 10) + "|-l11" + context_run(12, 17) + "|-l18" + context_run(19, 21) + ";"},
        {"changed rows 10 and 18 do not", file_with_changes(30, {}), file_without(30, {11, 19}),
         "@8,8" + context_run(8, 10) + "|-l11" + context_run(12, 14) + ";@16,15" + context_run(16, 18) + "|-l19"
             + context_run(20, 22) + ";"},
        {"a change at the top has less context", "a\nb\nc\nd\ne\n", "z\nb\nc\nd\ne\n", "@1,1|-a|+z| b| c| d;"},
        {"carriage returns stay part of the line", "one\r\ntwo", "one\ntwo", "@1,1|-one\r|+one| two;"},
        {"removal comes first on a tie", "p\nq\n", "q\np\n", "@1,1|-p| q|+p;"},
        {"an added line carries the next old number", "a\nb\nc\nd\n", "a\nb\nnew\nc\nd\n", "@1,1| a| b|+new| c| d;"},
        {"a repeated line keeps the longer match", "a\nb\na\n", "a\na\n", "@1,1| a|-b| a;"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(render(diff_file_lines(row.old_text, row.new_text)), row.expected);
    }
}

TEST(FileLineDiff, VeryLargePairsFallBackToOneRemovedAndOneAddedBlock)
{
    // 2,100 lines each: the product 4,410,000 passes the table limit.
    std::string const old_text = file_with_changes(2100, {});
    std::string const new_text = file_with_changes(2100, {100, 2000});
    std::string const expected = "@97,97" + context_run(97, 99) + marked_run('-', "l", 100, 2000) + "|+x100"
                                 + marked_run('+', "l", 101, 1999) + "|+x2000" + context_run(2001, 2003) + ";";
    EXPECT_EQ(render(diff_file_lines(old_text, new_text)), expected);
}

struct Op {
    DiffLineKind kind;
    std::string text;
};

// The line numbers are the counters before the row, as in a numbered diff: an added row carries
// the old number of the line that follows it.
struct ChangedRow {
    DiffLineKind kind;
    std::string text;
    std::uint32_t old_line;
    std::uint32_t new_line;

    bool operator==(ChangedRow const&) const = default;
};

// The plain (h+1)(g+1) table and walk, as the reference the compact table must match.
std::vector<Op> reference_ops(std::vector<std::string> const& o, std::vector<std::string> const& n)
{
    std::size_t const h = o.size();
    std::size_t const g = n.size();
    // Cell t[i][c] holds the length of the longest common subsequence of o from i on and n from c
    // on. The extra last row and column stay 0 and stand for a file that is used up.
    std::vector<std::vector<std::uint32_t>> t(h + 1, std::vector<std::uint32_t>(g + 1, 0));
    // Filled from the end because each cell reads the row below and the column to its right. The
    // test "i-- > 0" lets the unsigned index reach 0 without wrapping round.
    for (std::size_t i = h; i-- > 0;)
        for (std::size_t c = g; c-- > 0;)
            t[i][c] = o[i] == n[c] ? t[i + 1][c + 1] + 1 : std::max(t[i + 1][c], t[i][c + 1]);
    std::vector<Op> ops;
    std::size_t i = 0;
    std::size_t c = 0;
    while (i < h && c < g) {
        if (o[i] == n[c]) {
            ops.push_back({DiffLineKind::context, o[i++]});
            ++c;
        } else if (t[i + 1][c] < t[i][c + 1]) {
            // An added line is taken only when skipping it keeps a strictly longer match, so a tie
            // goes to the deletion below. For p, q against q, p both cells hold 1, and p is
            // deleted first.
            ops.push_back({DiffLineKind::added, n[c++]});
        } else {
            ops.push_back({DiffLineKind::deleted, o[i++]});
        }
    }
    // At most one of these two loops runs, since the walk ends when either file is used up; what
    // is left of the other is all deleted or all added.
    for (; i < h; ++i)
        ops.push_back({DiffLineKind::deleted, o[i]});
    for (; c < g; ++c)
        ops.push_back({DiffLineKind::added, n[c]});
    return ops;
}

// Every line gets its line feed, so an empty list gives an empty text, with no lines, and not one
// empty line.
std::string join(std::vector<std::string> const& lines)
{
    std::string text;
    for (auto const& line : lines)
        text += line + "\n";
    return text;
}

TEST(FileLineDiff, MatchesThePlainTableOnRandomFiles)
{
    // The fixed seed repeats the same files on every run with a given standard library, so a round
    // that fails can be run again.
    std::mt19937 random(20240607);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Few distinct lines, so that many alignments tie; lengths cross the 64-bit words.
        std::uniform_int_distribution<int> length(0, round < 200 ? 20 : 150);
        std::uniform_int_distribution<int> letter(0, 3);
        // A length of 0 can come up, so empty files on either side are covered too.
        std::vector<std::string> o(static_cast<std::size_t>(length(random)));
        std::vector<std::string> n(static_cast<std::size_t>(length(random)));
        for (auto& line : o)
            line = std::string(1, static_cast<char>('a' + letter(random)));
        for (auto& line : n)
            line = std::string(1, static_cast<char>('a' + letter(random)));

        // A changed row with its two line numbers pins the whole alignment down.
        std::vector<ChangedRow> expected_changes;
        std::uint32_t old_no = 1;
        std::uint32_t new_no = 1;
        for (auto const& op : reference_ops(o, n)) {
            // Context rows move the counters but are not recorded, because the hunks show just the
            // context near a change and the two lists would differ without any fault in the
            // alignment.
            if (op.kind != DiffLineKind::context)
                expected_changes.push_back({op.kind, op.text, old_no, new_no});
            old_no += op.kind != DiffLineKind::added ? 1 : 0;
            new_no += op.kind != DiffLineKind::deleted ? 1 : 0;
        }
        std::vector<ChangedRow> changes;
        for (auto const& hunk : diff_file_lines(join(o), join(n)).hunks) {
            // The counters start afresh from each hunk, as the rows between hunks are not listed.
            // A wrong start number would shift every row of the hunk and so fail the comparison.
            old_no = hunk.old_start;
            new_no = hunk.new_start;
            for (auto const& line : hunk.lines) {
                if (line.kind != DiffLineKind::context)
                    changes.push_back({line.kind, line.content, old_no, new_no});
                old_no += line.kind != DiffLineKind::added ? 1 : 0;
                new_no += line.kind != DiffLineKind::deleted ? 1 : 0;
            }
        }
        EXPECT_EQ(changes, expected_changes);
    }
}

// A long file against a few lines walks back through a table of few rows and many columns;
// the walk must read each row's words a bounded number of times, not once per step.
TEST(FileLineDiff, TheWalkBackCostsAtMostTheTableAndTheLines)
{
    // The number of kept lines sets the short side of the table, while their place sets the path
    // of the walk: kept lines at the end make it cross a long stretch without a match. Both
    // directions are tried, since the long file may be the table's rows or its columns.
    struct Shape {
        char const* name;
        int kept;       // lines of the short file, all found in the long one
        bool long_old;  // the long file is the old one
        bool spread;    // the kept lines spread over the long file rather than at its end
    };
    Shape const shapes[] = {
        {"one line found at the end of a long new file", 1, false, false},
        {"three lines at the end", 3, false, false},
        {"fifteen lines spread out", 15, false, true},
        {"one line at the end of a long old file", 1, true, false},
        {"fifteen lines spread over a long old file", 15, true, true},
    };
    for (auto const& shape : shapes) {
        // Six sizes, each double the last, so work that grows with the square of the length would
        // soon pass a bound that grows in step with the table and the lines.
        for (int lines = 4096; lines <= 131'072; lines *= 2) {
            SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(lines) + " lines");
            std::string long_text;
            std::string short_text;
            int next_kept = 0;
            for (int n = 0; n < lines; ++n) {
                // Integer division can leave room for one kept line too many: 4096 / 15 is 273,
                // and 15 * 273 = 4095 is still inside the file. The check on next_kept stops at
                // fifteen.
                bool const keep = shape.spread ? n % (lines / shape.kept) == 0 && next_kept < shape.kept
                                               : n >= lines - shape.kept;
                if (keep) {
                    // The running number makes every kept line unique, so each has exactly one
                    // partner in the long file. The filler lines are empty and match nothing in
                    // the short one.
                    std::string const line = "kept " + std::to_string(next_kept++) + "\n";
                    long_text += line;
                    short_text += line;
                } else {
                    long_text += "\n";
                }
            }
            DiffCost cost;
            FileDiff const diff = shape.long_old ? diff_file_lines(long_text, short_text, cost)
                                                 : diff_file_lines(short_text, long_text, cost);
            ASSERT_FALSE(diff.hunks.empty());
            // Without a table the bound below would say nothing about the walk through it, so the
            // test insists that one was built.
            ASSERT_GT(cost.table_words, 0U);
            // The sum is the table's size in words plus the lines of both files, and 4 is the
            // slack allowed per unit. Reading a whole row again at every step would cost about the
            // row's words times its columns, far above this for the long shapes.
            auto const bound = 4 * (cost.table_words + static_cast<std::size_t>(lines + shape.kept));
            EXPECT_LE(cost.walk_steps, bound);
        }
    }
}

} // namespace
} // namespace brinkel
