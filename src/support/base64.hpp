#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brinkel {

enum class Base64Alphabet {
    standard, // RFC 4648 section 4: '+' and '/'
    url_safe, // RFC 4648 section 5: '-' and '_'
};

enum class Base64Padding {
    padded,   // the text is a multiple of four characters, filled up with '='
    unpadded, // no '=' at all, as in PKCE verifiers and challenges
};

std::string base64_encode(std::span<std::uint8_t const> bytes, Base64Alphabet alphabet = Base64Alphabet::standard,
                          Base64Padding padding = Base64Padding::padded);
std::string base64_encode(std::string_view bytes, Base64Alphabet alphabet = Base64Alphabet::standard,
                          Base64Padding padding = Base64Padding::padded);

// Strict: none when the text holds a character outside the alphabet (white space included),
// padding other than the mode asks for, an impossible length, or trailing bits that are not
// zero (so every byte string has exactly one accepted text).
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text,
                                                       Base64Alphabet alphabet = Base64Alphabet::standard,
                                                       Base64Padding padding = Base64Padding::padded);

} // namespace brinkel
