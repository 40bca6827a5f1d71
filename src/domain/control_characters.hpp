#pragma once

#include <string_view>

namespace brinkel {

// U+0000 to U+001F or U+007F to U+009F anywhere in the UTF-8 text.
bool has_control_character(std::string_view text);

} // namespace brinkel
