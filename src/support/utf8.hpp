#pragma once

#include <string_view>

namespace brinkel {

// Well-formed UTF-8 only: no overlong forms, no encoded surrogates, nothing past U+10FFFF.
// Text that leaves the program as text (the keyring, the settings file) must be refused
// rather than stored altered when it is not.
bool is_valid_utf8(std::string_view bytes);

} // namespace brinkel
