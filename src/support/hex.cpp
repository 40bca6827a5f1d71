/*
 * Looks up the high and then the low four bits of each byte in a digit table.
 */
#include "support/hex.hpp"

namespace brinkel {

std::string lower_hex(std::span<std::uint8_t const> bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (auto const byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text;
}

} // namespace brinkel
