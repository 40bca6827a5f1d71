/*
 * Splits both texts into lines, turns them into context, deleted and added operations, and cuts
 * the numbered rows into hunks around the changes. The product of the line counts picks the
 * method: a longest common subsequence up to diff_table_limit, a bare prefix and suffix comparison
 * beyond it. The split lines are views into the caller's texts, while each operation owns a copy
 * of its line. For the subsequence, lines become integer ids, SuffixLcsTable fills its rows once
 * from those ids, and a forward walk then asks it which side to advance.
 */
#include "domain/file_line_diff.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "domain/diff_rows.hpp"

namespace brinkel {
namespace {

constexpr std::size_t context_lines = 3;

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    // An empty text has no lines, whereas a lone line feed loses that line feed below and still
    // yields one empty line.
    if (text.empty())
        return lines;
    if (text.ends_with('\n'))
        text.remove_suffix(1);
    std::size_t start = 0;
    for (;;) {
        auto const end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void push(std::vector<DiffOp>& ops, DiffLineKind kind, std::string_view line) { ops.push_back({kind, std::string(line)}); }

std::vector<DiffOp> prefix_suffix_ops(std::span<std::string_view const> old_lines, std::span<std::string_view const> new_lines)
{
    std::size_t const h = old_lines.size();
    std::size_t const g = new_lines.size();
    std::size_t const shorter = std::min(h, g);
    std::size_t j = 0;
    while (j < shorter && old_lines[j] == new_lines[j])
        ++j;
    // The bound shorter - j keeps the suffix from taking lines the prefix already has. With old
    // lines a, a and new line a, the prefix takes one line, the suffix none, and the second a is
    // deleted.
    std::size_t k = 0;
    while (k < shorter - j && old_lines[h - 1 - k] == new_lines[g - 1 - k])
        ++k;
    std::vector<DiffOp> ops;
    ops.reserve(h + g - j - k);
    for (std::size_t i = 0; i < j; ++i)
        push(ops, DiffLineKind::context, old_lines[i]);
    for (std::size_t i = j; i < h - k; ++i)
        push(ops, DiffLineKind::deleted, old_lines[i]);
    for (std::size_t i = j; i < g - k; ++i)
        push(ops, DiffLineKind::added, new_lines[i]);
    for (std::size_t i = h - k; i < h; ++i)
        push(ops, DiffLineKind::context, old_lines[i]);
    return ops;
}

// The suffix table T[i][c] (longest common subsequence of old[i..] and new[c..]) held as
// bit rows instead of (h+1)(g+1) counters: row p is the bit-parallel LCS vector after the
// last p old lines, over the new lines in reverse, and T[i][c] is the number of zero bits
// among its first g - c positions. Same answers, a thirty-second of the memory and work.
class SuffixLcsTable {
public:
    // Ids must be below id_count. Row 0 keeps its initial ones: with no old lines there are no
    // zero bits, so every length is 0.
    SuffixLcsTable(std::span<std::uint32_t const> old_ids, std::span<std::uint32_t const> new_ids, std::uint32_t id_count)
        : h_(old_ids.size()), g_(new_ids.size()), words_((g_ + 63) / 64), rows_((h_ + 1) * words_, ~std::uint64_t{0})
    {
        // Where each line id occurs among the reversed new lines, grouped by id; most lines
        // are unique, so a row's match mask is built from a handful of positions.
        std::vector<std::uint32_t> first(id_count + 1, 0);
        // Counts are stored one place up, so that after the running sum the positions of an id lie
        // from first[id] up to, not including, first[id + 1]. For new ids 0, 1, 0 the counts 0, 2,
        // 1 become 0, 2, 3, and id 0 gets the reversed positions 0 and 2.
        for (std::uint32_t const id : new_ids)
            ++first[id + 1];
        for (std::size_t id = 0; id < id_count; ++id)
            first[id + 1] += first[id];
        std::vector<std::uint32_t> positions(g_);
        std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
        for (std::size_t q = 0; q < g_; ++q)
            positions[fill[new_ids[g_ - 1 - q]]++] = static_cast<std::uint32_t>(q);

        std::vector<std::uint64_t> match(words_, 0);
        for (std::size_t p = 1; p <= h_; ++p) {
            std::uint64_t const* previous = &rows_[(p - 1) * words_];
            std::uint64_t* row = &rows_[p * words_];
            std::uint32_t const id = old_ids[h_ - p];
            // An old line that no new line equals cannot lengthen a subsequence, so the row before
            // it is copied.
            if (first[id] == first[id + 1]) {
                std::copy(previous, previous + words_, row);
                continue;
            }
            for (std::uint32_t k = first[id]; k < first[id + 1]; ++k)
                match[positions[k] / 64] |= std::uint64_t{1} << (positions[k] % 64);
            // The row is one long integer cut into words, so the carry of each addition must reach
            // the next word. Starting from 111 with match 010, the sum ends in 001 and v without
            // the match is 101, which gives 101: one zero, counted only once position 1 is
            // included.
            unsigned carry = 0;
            for (std::size_t w = 0; w < words_; ++w) {
                std::uint64_t const v = previous[w];
                std::uint64_t const u = v & match[w];
                std::uint64_t sum = v + u;
                unsigned const overflow = sum < v ? 1U : 0U;
                sum += carry;
                carry = overflow | (sum < static_cast<std::uint64_t>(carry) ? 1U : 0U);
                row[w] = sum | (v & ~match[w]);
            }
            // Clearing just the words that were set leaves the mask empty for the next row without
            // a pass over all of it.
            for (std::uint32_t k = first[id]; k < first[id + 1]; ++k)
                match[positions[k] / 64] = 0;
        }
    }

    // The walk back asks for rows h - i and h - i - 1 while c only grows, so each row's count
    // is made once and then lowered a bit at a time: counting every ask afresh cost g / 64
    // words each, quadratic in a tall table (a one-line file against a long one).
    std::size_t at(std::size_t i, std::size_t c)
    {
        std::size_t const p = h_ - i;
        std::size_t const bits = g_ - c;
        RowCount* count = nullptr;
        // A kept count can only be lowered, so it serves only the same row and no more bits than
        // it already covers. Otherwise the slot used longest ago is counted anew.
        for (auto& kept : counts_) {
            if (kept.row == p && kept.bits >= bits)
                count = &kept;
        }
        if (count == nullptr) {
            count = &counts_[counts_[0].last_use <= counts_[1].last_use ? 0 : 1];
            *count = {p, bits, zeros_among_first(p, bits), 0};
        }
        std::uint64_t const* row = &rows_[p * words_];
        steps_ += 1 + (count->bits - bits);
        for (; count->bits > bits; --count->bits) {
            std::size_t const b = count->bits - 1;
            // Dropping the top position lowers the count only if its bit was zero.
            count->zeros -= ((row[b / 64] >> (b % 64)) & 1U) == 0 ? 1 : 0;
        }
        count->last_use = ++uses_;
        return count->zeros;
    }

    std::size_t table_words() const { return rows_.size(); }
    std::size_t steps() const { return steps_; }

private:
    struct RowCount {
        // No real row has this number, so an unused slot is never taken for a kept count.
        std::size_t row = ~std::size_t{0};
        std::size_t bits = 0;
        std::size_t zeros = 0;
        std::size_t last_use = 0;
    };

    std::size_t zeros_among_first(std::size_t p, std::size_t bits)
    {
        std::uint64_t const* row = &rows_[p * words_];
        std::size_t zeros = 0;
        std::size_t w = 0;
        for (; (w + 1) * 64 <= bits; ++w)
            zeros += static_cast<std::size_t>(std::popcount(~row[w]));
        // The mask keeps the low bits of a partly used word: 70 bits are one whole word and 6
        // more. With no remainder the word is not read, as it may lie past the row.
        if (std::size_t const rest = bits % 64)
            zeros += static_cast<std::size_t>(std::popcount(~row[w] & ((std::uint64_t{1} << rest) - 1)));
        steps_ += w + 1;
        return zeros;
    }

    // Members are initialised in declared order: words_ is computed from g_, and rows_ is sized
    // from h_ and words_, so these four must stay in this order.
    std::size_t h_;
    std::size_t g_;
    std::size_t words_;
    std::vector<std::uint64_t> rows_;
    std::array<RowCount, 2> counts_{};
    std::size_t uses_ = 0;
    std::size_t steps_ = 0;
};

std::vector<DiffOp> subsequence_ops(std::span<std::string_view const> old_lines, std::span<std::string_view const> new_lines,
                                    DiffCost& cost)
{
    // Lines compared once, as ids, so the table never touches the texts.
    std::unordered_map<std::string_view, std::uint32_t> ids;
    ids.reserve(old_lines.size() + new_lines.size());
    // One map serves both texts, so equal lines get equal ids. A new line takes the map's current
    // size as its id, which keeps the ids dense from 0 as the table's counting needs.
    auto const intern = [&](std::span<std::string_view const> lines) {
        std::vector<std::uint32_t> out;
        out.reserve(lines.size());
        for (auto line : lines)
            out.push_back(ids.try_emplace(line, static_cast<std::uint32_t>(ids.size())).first->second);
        return out;
    };
    std::vector<std::uint32_t> const old_ids = intern(old_lines);
    std::vector<std::uint32_t> const new_ids = intern(new_lines);

    std::size_t const h = old_lines.size();
    std::size_t const g = new_lines.size();
    // A common prefix is walked as context whatever the table holds.
    std::size_t i = 0;
    std::size_t c = 0;
    std::vector<DiffOp> ops;
    ops.reserve(h + g);
    while (i < h && c < g && old_ids[i] == new_ids[c]) {
        push(ops, DiffLineKind::context, old_lines[i]);
        ++i;
        ++c;
    }
    if (i < h && c < g) {
        std::span<std::uint32_t const> const old_rest = std::span(old_ids).subspan(i);
        std::span<std::uint32_t const> const new_rest = std::span(new_ids).subspan(c);
        SuffixLcsTable table(old_rest, new_rest, static_cast<std::uint32_t>(ids.size()));
        // The table covers only the lines after the common prefix, so its indexes are taken
        // relative to these starts.
        std::size_t const i0 = i;
        std::size_t const c0 = c;
        while (i < h && c < g) {
            // On unequal lines the new line is added only if skipping it leaves a strictly longer
            // subsequence than skipping the old one. A tie deletes first: old a against new b
            // gives a removed, then b added.
            if (old_ids[i] == new_ids[c]) {
                push(ops, DiffLineKind::context, old_lines[i]);
                ++i;
                ++c;
            } else if (table.at(i + 1 - i0, c - c0) < table.at(i - i0, c + 1 - c0)) {
                push(ops, DiffLineKind::added, new_lines[c]);
                ++c;
            } else {
                push(ops, DiffLineKind::deleted, old_lines[i]);
                ++i;
            }
        }
        // The cost is written only when a table was built; otherwise the caller's values stay as
        // they were.
        cost.table_words = table.table_words();
        cost.walk_steps = table.steps();
    }
    // One side is used up by now, so at most one of these loops has anything to do.
    for (; i < h; ++i)
        push(ops, DiffLineKind::deleted, old_lines[i]);
    for (; c < g; ++c)
        push(ops, DiffLineKind::added, new_lines[c]);
    return ops;
}

// Expects ascending indexes and returns half-open ranges that neither overlap nor touch. In 20
// rows, changes at 5 and 12 give 2 to 9 and 9 to 16, joined into 2 to 16; a change at 13 instead
// would start at 10 and open a second range.
std::vector<DiffRange> hunk_ranges(std::span<std::size_t const> changed, std::size_t row_count)
{
    std::vector<DiffRange> ranges;
    for (std::size_t const p : changed) {
        std::size_t const start = p < context_lines ? 0 : p - context_lines;
        std::size_t const end = std::min(p + context_lines + 1, row_count);
        if (!ranges.empty() && start <= ranges.back().end)
            ranges.back().end = std::max(ranges.back().end, end);
        else
            ranges.push_back({start, end});
    }
    return ranges;
}

} // namespace

FileDiff diff_file_lines(std::string_view old_text, std::string_view new_text)
{
    DiffCost cost;
    return diff_file_lines(old_text, new_text, cost);
}

FileDiff diff_file_lines(std::string_view old_text, std::string_view new_text, DiffCost& cost)
{
    std::vector<std::string_view> const old_lines = split_lines(old_text);
    std::vector<std::string_view> const new_lines = split_lines(new_text);
    unsigned long long product = 0;
    // A product that overflows counts as too large. Two texts of 2,000 lines reach exactly
    // 4,000,000 and still get the table.
    bool const too_large = __builtin_mul_overflow(static_cast<unsigned long long>(old_lines.size()),
                                                  static_cast<unsigned long long>(new_lines.size()), &product)
                           || product > diff_table_limit;
    std::vector<DiffOp> ops = too_large ? prefix_suffix_ops(old_lines, new_lines) : subsequence_ops(old_lines, new_lines, cost);
    std::vector<NumberedDiffRow> const rows = number_diff_lines(std::move(ops), 1, 1);
    std::vector<std::size_t> const changed = collect_changed_line_indexes(rows, 0);
    // Texts that differ only in one final line feed also end here, since split_lines gives them
    // the same lines.
    if (changed.empty())
        return {};
    return {collect_pr_diff_rows(hunk_ranges(changed, rows.size()), rows)};
}

} // namespace brinkel
