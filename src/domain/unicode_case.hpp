#pragma once

#include <string>
#include <string_view>

namespace brinkel {

// The root locale's full lower-case mapping of the whole text (final sigma included). Text
// the case map cannot take comes back unchanged.
std::string unicode_lower(std::string_view text);

} // namespace brinkel
