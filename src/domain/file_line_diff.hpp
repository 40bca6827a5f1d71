#pragma once

#include <cstddef>
#include <string_view>

#include "domain/pr_changes.hpp"

namespace brinkel {

// Line pairs whose product passes this are compared by common prefix and suffix alone.
inline constexpr unsigned long long diff_table_limit = 4'000'000;

// The hunks, with three lines of context, that turn the old text into the new one. Lines
// end at a line feed; one final line feed is not a line of its own. For ordinary sizes the
// diff is a longest common subsequence over whole lines, removals before additions where
// the subsequence allows; past diff_table_limit one removed block and one added block.
FileDiff diff_file_lines(std::string_view old_text, std::string_view new_text);

// What one diff cost, for tests that bound it: the words of the subsequence table, and the
// words and bits its walk back read.
struct DiffCost {
    std::size_t table_words = 0;
    std::size_t walk_steps = 0;
};
FileDiff diff_file_lines(std::string_view old_text, std::string_view new_text, DiffCost& cost);

} // namespace brinkel
