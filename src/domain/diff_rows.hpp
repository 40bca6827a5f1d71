#pragma once

// The building blocks of a file's line diff: the diff's operations are numbered into
// rows, the changed rows found, and ranges of rows cut into hunks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "domain/pr_changes.hpp"
#include "domain/pull_request_enums.hpp"

namespace brinkel {

struct DiffOp {
    DiffLineKind kind = DiffLineKind::context;
    std::string text;

    bool operator==(DiffOp const&) const = default;
};

// The line numbers are those that stand before the row: an added row carries the old
// number of the next old line, a deleted row the new number of the next new line.
struct NumberedDiffRow {
    std::string text;
    std::uint32_t old_line = 0;
    std::uint32_t new_line = 0;
    DiffLineKind kind = DiffLineKind::context;

    bool operator==(NumberedDiffRow const&) const = default;
};

// Row indexes [start, end).
struct DiffRange {
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(DiffRange const&) const = default;
};

// The diff starts both counters at 1.
std::vector<NumberedDiffRow> number_diff_lines(std::vector<DiffOp> ops, std::uint32_t old_line, std::uint32_t new_line);

// Positions of the rows that are not context, counted from `first_index`. None: the two
// texts have the same lines.
std::vector<std::size_t> collect_changed_line_indexes(std::span<NumberedDiffRow const> rows, std::size_t first_index);

// One hunk per range. Every range must be non-empty and lie inside `rows`, as the diff's
// own ranges do.
std::vector<DiffHunk> collect_pr_diff_rows(std::vector<DiffRange> ranges, std::span<NumberedDiffRow const> rows);

} // namespace brinkel
