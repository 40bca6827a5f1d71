#pragma once

#include <string_view>

namespace brinkel::cache {

// Without the leading and trailing Unicode White_Space characters. Bytes that are not
// well-formed UTF-8 count as content.
std::string_view trim_white_space(std::string_view text);

bool is_blank(std::string_view text);

} // namespace brinkel::cache
