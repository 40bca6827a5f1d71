#include "support/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace brinkel {

bool is_valid_utf8(std::string_view bytes)
{
    std::size_t i = 0;
    auto const at = [&](std::size_t index) { return static_cast<std::uint8_t>(bytes[index]); };
    auto const continuation = [&](std::size_t index, std::uint8_t low, std::uint8_t high) {
        return index < bytes.size() && at(index) >= low && at(index) <= high;
    };
    while (i < bytes.size()) {
        std::uint8_t const lead = at(i);
        if (lead < 0x80) {
            i += 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            if (!continuation(i + 1, 0x80, 0xBF))
                return false;
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // E0 must not be overlong; ED must not encode a surrogate.
            std::uint8_t const low = lead == 0xE0 ? 0xA0 : 0x80;
            std::uint8_t const high = lead == 0xED ? 0x9F : 0xBF;
            if (!continuation(i + 1, low, high) || !continuation(i + 2, 0x80, 0xBF))
                return false;
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            std::uint8_t const low = lead == 0xF0 ? 0x90 : 0x80;
            std::uint8_t const high = lead == 0xF4 ? 0x8F : 0xBF;
            if (!continuation(i + 1, low, high) || !continuation(i + 2, 0x80, 0xBF) || !continuation(i + 3, 0x80, 0xBF))
                return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace brinkel
