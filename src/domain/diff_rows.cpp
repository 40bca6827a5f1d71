/*
 * Numbers diff operations into rows, finds the changed rows and cuts ranges of rows into hunks.
 * number_diff_lines comes first; the other two functions read the rows it made, and a range's
 * bounds are positions among those rows.
 */
#include "domain/diff_rows.hpp"

#include <cassert>
#include <utility>

namespace brinkel {

std::vector<NumberedDiffRow> number_diff_lines(std::vector<DiffOp> ops, std::uint32_t old_line, std::uint32_t new_line)
{
    std::vector<NumberedDiffRow> rows;
    rows.reserve(ops.size());
    for (auto& op : ops) {
        // The row takes the counters before they advance. Starting at 1 and 1, a context, a
        // deleted and an added line get (1, 1), (2, 2) and (3, 2).
        rows.push_back({std::move(op.text), old_line, new_line, op.kind});
        if (op.kind != DiffLineKind::added)
            ++old_line;
        if (op.kind != DiffLineKind::deleted)
            ++new_line;
    }
    return rows;
}

std::vector<std::size_t> collect_changed_line_indexes(std::span<NumberedDiffRow const> rows, std::size_t first_index)
{
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind != DiffLineKind::context)
            indexes.push_back(first_index + i);
    }
    return indexes;
}

std::vector<DiffHunk> collect_pr_diff_rows(std::vector<DiffRange> ranges, std::span<NumberedDiffRow const> rows)
{
    std::vector<DiffHunk> hunks;
    hunks.reserve(ranges.size());
    for (auto const& range : ranges) {
        // A hunk takes its start numbers from its first row, so a range needs at least one.
        assert(range.start < range.end && range.end <= rows.size());
        auto& hunk = hunks.emplace_back();
        hunk.old_start = rows[range.start].old_line;
        hunk.new_start = rows[range.start].new_line;
        hunk.lines.reserve(range.end - range.start);
        for (std::size_t i = range.start; i < range.end; ++i)
            hunk.lines.push_back({rows[i].kind, rows[i].text});
    }
    return hunks;
}

} // namespace brinkel
