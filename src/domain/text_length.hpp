#pragma once

#include <cstddef>
#include <string_view>

namespace brinkel {

// Unicode scalar values in well-formed UTF-8: the length users see limits written in.
std::size_t code_point_count(std::string_view text);

// UTF-16 code units of well-formed UTF-8: a character beyond U+FFFF counts two, as browsers
// count lengths.
std::size_t utf16_length(std::string_view text);

} // namespace brinkel
