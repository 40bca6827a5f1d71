/*
 * Finds the message for a text that a decoder has already refused. The tests run in order: foreign
 * symbols, length, padding, leftover bits; the first hit wins. Valid text must not be passed, as
 * it would fall through to the last message.
 */
#include "infrastructure/cache/base64_failure.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace brinkel::cache {

namespace {

int symbol_value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string describe_base64_failure(std::string_view text)
{
    std::size_t data_end = text.size();
    while (data_end > 0 && text[data_end - 1] == '=')
        --data_end;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        // Only the trailing run of "=" is padding: "Q=Q=" reports symbol 61 at offset 1.
        if (c == '=' && i >= data_end)
            continue;
        if (symbol_value(c) < 0)
            return fmt::format("Invalid symbol {}, offset {}.", static_cast<unsigned>(static_cast<std::uint8_t>(c)), i);
    }
    // One symbol holds 6 bits, too few for a byte, so "Q===" fails despite its length of 4.
    if (text.size() % 4 != 0 || data_end % 4 == 1)
        return "Invalid input length";
    if (text.size() - data_end > 2)
        return "Invalid padding";
    if (data_end > 0) {
        // The last symbol carries bits past the final byte; they must be zero.
        std::size_t const last = data_end - 1;
        // Two symbols hold 12 bits for one byte, three hold 18 for two. In "QR==", R is 17, and 17
        // & 15 leaves 1, so symbol 82 at offset 1 is reported.
        int const unused_bits = data_end % 4 == 2 ? 4 : data_end % 4 == 3 ? 2 : 0;
        if (unused_bits > 0 && (symbol_value(text[last]) & ((1 << unused_bits) - 1)) != 0)
            return fmt::format("Invalid last symbol {}, offset {}.",
                               static_cast<unsigned>(static_cast<std::uint8_t>(text[last])), last);
    }
    return "Invalid padding";
}

} // namespace brinkel::cache
