#pragma once

// The input rules the pull request creation flow shares. Plain functions.

#include <optional>
#include <string>
#include <string_view>

namespace brinkel {

inline constexpr std::size_t max_pr_title_utf16 = 200;
inline constexpr std::size_t max_pr_description_utf16 = 4'000;
inline constexpr std::size_t max_branch_search_utf16 = 256;

// A full "refs/heads/" name that git itself would accept, at most 2,048 bytes.
bool is_valid_branch_ref(std::string_view name);

// 40 hexadecimal digits in either case, not all zero.
bool is_nonzero_commit_id(std::string_view text);

struct PrText {
    std::string title;       // trimmed
    std::string description; // CR LF as LF; empty when only white space remains

    bool operator==(PrText const&) const = default;
};

// None when the title or the description breaks the rule.
std::optional<PrText> validate_pr_title_and_description(std::string_view title, std::string_view description);

// A branch search text: at most 256 UTF-16 units and no control character.
bool is_acceptable_branch_search(std::string_view search);

} // namespace brinkel
