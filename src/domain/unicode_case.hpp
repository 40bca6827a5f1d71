#pragma once

#include <string>
#include <string_view>

namespace brinkel {

// The root locale's full lower-case mapping of the whole text (final sigma included);
// the text unchanged when no case map can be had.
std::string unicode_lower_case(std::string_view text);

} // namespace brinkel
