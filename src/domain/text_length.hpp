#pragma once

#include <cstddef>
#include <string_view>

namespace brinkel {

// Unicode scalar values in well-formed UTF-8: the length users see limits written in.
std::size_t code_point_count(std::string_view text);

} // namespace brinkel
