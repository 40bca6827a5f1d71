#pragma once

#include <cstddef>
#include <string_view>

namespace brinkel {

// Well-formed UTF-8 only: no overlong forms, no encoded surrogates, nothing past U+10FFFF.
// Text that leaves the program as text (the keyring, the settings file) must be refused
// rather than stored altered when it is not.
bool is_valid_utf8(std::string_view bytes);

// The length of the well-formed sequence that starts at `at`, or 0 when none does there.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at);

// Where the first byte at or after `at` that starts no well-formed sequence is, or the size
// when there is none. Runs of ASCII, nearly all of what the program reads, go fast.
std::size_t utf8_valid_until(std::string_view bytes, std::size_t at = 0);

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
