#pragma once

#include <string_view>

namespace brinkel::auth {

// Well-formed UTF-8 only: no overlong forms, no encoded surrogates, nothing past U+10FFFF.
// Keys and values cross into the keyring as text, so a byte string that is not text must
// be refused rather than stored altered.
bool is_valid_utf8(std::string_view bytes);

} // namespace brinkel::auth
