#pragma once

#include <cstddef>
#include <string_view>

namespace brinkel {

// Well-formed UTF-8 only: no overlong forms, no encoded surrogates, nothing past U+10FFFF.
// Text that leaves the program as text (the keyring, the settings file) must be refused
// rather than stored altered when it is not.
bool is_valid_utf8(std::string_view bytes);

// The byte length of the sequence that `lead` starts, in text already known to be well-formed.
constexpr std::size_t utf8_length_from_lead(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

} // namespace brinkel
