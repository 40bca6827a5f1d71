/*
 * Strips white space from both ends by decoding UTF-8 at each edge, first forwards, then
 * backwards, with one shared decoder. The result is a view into the caller's text and must not
 * outlive it. Text of white space alone ends as an empty view, since the forward pass consumes it
 * and the backward loop never runs.
 */
#include "infrastructure/auth/entra_pkce/white_space_trim.hpp"

#include <cstddef>
#include <cstdint>

namespace brinkel::auth::entra_detail {
namespace {

// Every White_Space code point (Unicode 15) is encoded in one, two or three bytes.
bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
           || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
           || c == 0x3000;
}

// The length of the White_Space character that starts at `at`, or 0.
std::size_t white_space_at(std::string_view text, std::size_t at)
{
    auto const byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // The bounds test comes first, so a sequence cut off by the end of the text is refused without
    // reading past it.
    auto const continues = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    std::uint8_t const lead = byte(at);
    if (lead < 0x80)
        return is_white_space(lead) ? 1 : 0;
    if ((lead & 0xE0) == 0xC0 && continues(at + 1)) {
        char32_t const c = (char32_t{lead & 0x1Fu} << 6) | (byte(at + 1) & 0x3Fu);
        // C2 A0 decodes to 0xA0 and counts; the overlong C0 A0 gives 0x20 and is refused by the
        // lower bound.
        return c >= 0x80 && is_white_space(c) ? 2 : 0;
    }
    if ((lead & 0xF0) == 0xE0 && continues(at + 1) && continues(at + 2)) {
        char32_t const c = (char32_t{lead & 0x0Fu} << 12) | (char32_t{byte(at + 1) & 0x3Fu} << 6)
                           | (byte(at + 2) & 0x3Fu);
        return c >= 0x800 && is_white_space(c) ? 3 : 0;
    }
    return 0;
}

} // namespace

std::string_view trim_unicode_white_space(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t const length = white_space_at(text, begin);
        if (length == 0)
            break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        bool trimmed = false;
        for (std::size_t length = 1; length <= 3 && length <= end - begin; ++length) {
            // The length must match exactly, so the character ends at `end`. For E3 80 80, lengths
            // 1 and 2 start on a continuation byte and give 0; length 3 finds U+3000.
            if (white_space_at(text, end - length) == length) {
                end -= length;
                trimmed = true;
                break;
            }
        }
        if (!trimmed)
            break;
    }
    return text.substr(begin, end - begin);
}

} // namespace brinkel::auth::entra_detail
