#pragma once

#include <string_view>
#include <vector>

namespace brinkel {

// Without the leading and trailing characters of the Unicode White_Space property. Bytes
// that are not well-formed UTF-8 count as content.
std::string_view trim_white_space(std::string_view text);

bool is_blank(std::string_view text);
// The pieces between runs of White_Space characters, none of them empty.
std::vector<std::string_view> split_at_white_space(std::string_view text);

} // namespace brinkel
