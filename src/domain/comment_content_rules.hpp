#pragma once

// What a pull request comment or reply may hold; a refusal is MAPPING_FAILED naming the rule.

#include <cstddef>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace brinkel {

inline constexpr std::size_t max_comment_content_chars = 4000;

// The text without its surrounding Unicode white space, which is what gets posted.
Result<std::string> validate_comment_content(std::string_view content);

} // namespace brinkel
