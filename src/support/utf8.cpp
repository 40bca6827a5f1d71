/*
 * Validates UTF-8 by skipping ASCII in wide strides and checking sequences only where a high bit
 * appears. The strides stop at a block that holds a high byte, and a byte loop then finds that
 * byte. The sequence check gives either a length to step over or 0, which ends the scan at that
 * offset.
 */
#include "support/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace brinkel {

bool is_valid_utf8(std::string_view bytes)
{
    return utf8_valid_until(bytes) == bytes.size();
}

// `at` must be below the size, since the lead byte is read unchecked. Later bytes are
// bounds-checked, so a sequence cut off by the end gives 0.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at)
{
    auto const byte = [&](std::size_t index) { return static_cast<std::uint8_t>(bytes[index]); };
    auto const continuation = [&](std::size_t index, std::uint8_t low, std::uint8_t high) {
        return index < bytes.size() && byte(index) >= low && byte(index) <= high;
    };
    std::uint8_t const lead = byte(at);
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only lead overlong forms of ASCII, so they fall through to 0, as do stray
    // continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(at + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 must not be overlong; ED must not encode a surrogate.
        std::uint8_t const low = lead == 0xE0 ? 0xA0 : 0x80;
        std::uint8_t const high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(at + 1, low, high) && continuation(at + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 followed by 80 to 8F would be overlong; F4 followed by 90 would already encode
        // U+110000.
        std::uint8_t const low = lead == 0xF0 ? 0x90 : 0x80;
        std::uint8_t const high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(at + 1, low, high) && continuation(at + 2, 0x80, 0xBF) && continuation(at + 3, 0x80, 0xBF)
                   ? 4
                   : 0;
    }
    return 0;
}

std::size_t utf8_valid_until(std::string_view bytes, std::size_t at)
{
    constexpr std::uint64_t high_bits = 0x8080'8080'8080'8080ULL;
    std::size_t const size = bytes.size();
    while (at < size) {
        // Sixty-four, sixteen, then eight bytes at a time while no high bit is set.
        while (size - at >= 64) {
            std::uint64_t words[8];
            std::memcpy(words, bytes.data() + at, sizeof words);
            std::uint64_t any = 0;
            for (std::uint64_t const word : words)
                any |= word;
            // `at` stays put on a break, so the narrower loops retry the same block. With 70 bytes
            // and the first high byte at 20, the sixteen-byte loop reaches 16 and the byte loop
            // walks on to 20.
            if ((any & high_bits) != 0)
                break;
            at += 64;
        }
        while (size - at >= 16) {
            std::uint64_t words[2];
            std::memcpy(words, bytes.data() + at, sizeof words);
            if (((words[0] | words[1]) & high_bits) != 0)
                break;
            at += 16;
        }
        while (size - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + at, sizeof word);
            if ((word & high_bits) != 0)
                break;
            at += 8;
        }
        // Up to the next high byte one at a time, then the sequence it leads.
        while (at < size && static_cast<std::uint8_t>(bytes[at]) < 0x80)
            ++at;
        if (at == size)
            break;
        std::size_t const length = utf8_sequence_length(bytes, at);
        if (length == 0)
            return at;
        at += length;
    }
    return size;
}

} // namespace brinkel
