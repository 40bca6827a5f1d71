/*
 * Finds Unicode white space in UTF-8 text by decoding the single character at a given byte.
 * Trimming and splitting both rest on that lookup, and the blank test rests on trimming. The
 * returned views point into the caller's text, which must outlive them.
 */
#include "domain/white_space.hpp"

#include <cstddef>
#include <cstdint>

namespace brinkel {

namespace {

bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The length of the White_Space character that starts at `at`, or 0. Every one of them
// takes at most three bytes; an overlong form is not the character.
std::size_t white_space_length_at(std::string_view text, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t const lead = byte(at);
    char32_t c = 0;
    std::size_t length = 0;
    if (lead < 0x80) {
        c = lead;
        length = 1;
    } else if ((lead & 0xE0) == 0xC0 && at + 1 < text.size() && (byte(at + 1) & 0xC0) == 0x80) {
        c = (char32_t{lead & 0x1Fu} << 6) | (byte(at + 1) & 0x3Fu);
        // Rejects overlong forms: C0 A0 decodes to 0x20 and yields 0, while C2 A0 decodes to 0xA0
        // and yields 2.
        length = c >= 0x80 ? 2 : 0;
    } else if ((lead & 0xF0) == 0xE0 && at + 2 < text.size() && (byte(at + 1) & 0xC0) == 0x80 &&
               (byte(at + 2) & 0xC0) == 0x80) {
        c = (char32_t{lead & 0x0Fu} << 12) | (char32_t{byte(at + 1) & 0x3Fu} << 6) | (byte(at + 2) & 0x3Fu);
        length = c >= 0x800 ? 3 : 0;
    }
    return length != 0 && is_white_space(c) ? length : 0;
}

} // namespace

std::string_view trim_white_space(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto const length = white_space_length_at(text, begin);
        if (length == 0)
            break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // The last character starts at most three bytes back.
        std::size_t start = end - 1;
        // Steps back over continuation bytes to the lead byte: for E3 80 80 it moves two bytes,
        // from the last 80 to E3.
        while (start > begin && end - start < 3 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80)
            --start;
        auto const length = white_space_length_at(text, start);
        // The character must end exactly at `end`; otherwise a stray continuation byte after a
        // space would be cut off along with the space.
        if (length == 0 || start + length != end)
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

std::vector<std::string_view> split_at_white_space(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        auto const length = white_space_length_at(text, at);
        if (length == 0) {
            // One byte at a time is enough within content, because a continuation byte is never
            // taken as the start of white space.
            ++at;
            continue;
        }
        // Adjacent separators leave `at` equal to `start`, so no empty piece is added between
        // them.
        if (at > start)
            pieces.push_back(text.substr(start, at - start));
        at += length;
        start = at;
    }
    if (at > start)
        pieces.push_back(text.substr(start, at - start));
    return pieces;
}

} // namespace brinkel
