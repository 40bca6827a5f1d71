/*
 * Measures UTF-8 text by counting lead bytes, without decoding or validating it.
 */
#include "domain/text_length.hpp"

namespace brinkel {

std::size_t code_point_count(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

std::size_t utf16_length(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text) {
        auto const byte = static_cast<unsigned char>(c);
        // A lead byte of 0xF0 or more starts a four-byte character, which takes a surrogate pair.
        if ((byte & 0xC0) != 0x80)
            count += byte >= 0xF0 ? 2 : 1;
    }
    return count;
}

} // namespace brinkel
