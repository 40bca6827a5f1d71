/*
 * Converts between bytes and Base64 text in two alphabets. Encoding turns three bytes at a time
 * into four digits and treats a tail of one or two bytes apart. Decoding strips the padding, then
 * shifts six bits per character into an accumulator that gives up a byte whenever it holds eight
 * bits. The decode tables are built at compile time from the same digit strings the encoder
 * indexes, so the two directions cannot drift apart.
 */
#include "support/base64.hpp"

#include <array>

namespace brinkel {

namespace {

constexpr std::string_view standard_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view url_safe_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Digit values run from 0 to 63, so this marker cannot be mistaken for one.
constexpr std::uint8_t not_a_digit = 0xff;

std::string_view digits_of(Base64Alphabet alphabet)
{
    return alphabet == Base64Alphabet::standard ? standard_digits : url_safe_digits;
}

constexpr std::array<std::uint8_t, 256> decode_table(std::string_view digits)
{
    std::array<std::uint8_t, 256> table{};
    table.fill(not_a_digit);
    for (std::size_t value = 0; value < digits.size(); ++value)
        table[static_cast<unsigned char>(digits[value])] = static_cast<std::uint8_t>(value);
    return table;
}

constexpr auto standard_table = decode_table(standard_digits);
constexpr auto url_safe_table = decode_table(url_safe_digits);

} // namespace

std::string base64_encode(std::span<std::uint8_t const> bytes, Base64Alphabet alphabet, Base64Padding padding)
{
    auto const digits = digits_of(alphabet);
    std::string text;
    // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);

    std::size_t index = 0;
    for (; index + 3 <= bytes.size(); index += 3) {
        std::uint32_t const group = (std::uint32_t{bytes[index]} << 16) | (std::uint32_t{bytes[index + 1]} << 8)
                                    | bytes[index + 2];
        text.push_back(digits[(group >> 18) & 0x3f]);
        text.push_back(digits[(group >> 12) & 0x3f]);
        text.push_back(digits[(group >> 6) & 0x3f]);
        text.push_back(digits[group & 0x3f]);
    }

    auto const rest = bytes.size() - index;
    if (rest == 0)
        return text;
    // A tail of one byte gives two digits, a tail of two gives three, and the unfilled low bits go
    // out as zeros, which the decoder insists on. The byte 0x4d splits into 010011 and 010000, so
    // it becomes "TQ", then "==" when padded.
    std::uint32_t group = std::uint32_t{bytes[index]} << 16;
    if (rest == 2)
        group |= std::uint32_t{bytes[index + 1]} << 8;
    text.push_back(digits[(group >> 18) & 0x3f]);
    text.push_back(digits[(group >> 12) & 0x3f]);
    if (rest == 2)
        text.push_back(digits[(group >> 6) & 0x3f]);
    if (padding == Base64Padding::padded)
        text.append(rest == 1 ? "==" : "=");
    return text;
}

std::string base64_encode(std::string_view bytes, Base64Alphabet alphabet, Base64Padding padding)
{
    return base64_encode(std::span(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size()), alphabet,
                         padding);
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text, Base64Alphabet alphabet,
                                                       Base64Padding padding)
{
    if (padding == Base64Padding::padded) {
        if (text.size() % 4 != 0)
            return std::nullopt;
        // Up to two '=' and only at the very end; the digits before them are checked below.
        std::size_t pad = 0;
        // Stops at two, so a third '=' stays in the text and fails the digit lookup.
        while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=')
            ++pad;
        text.remove_suffix(pad);
    }
    // One digit carries only six bits, less than a byte.
    if (text.size() % 4 == 1)
        return std::nullopt;

    auto const& table = alphabet == Base64Alphabet::standard ? standard_table : url_safe_table;
    std::vector<std::uint8_t> bytes;
    // The extra 2 covers a last group of two or three digits, which yields one or two bytes.
    bytes.reserve(text.size() / 4 * 3 + 2);

    std::uint32_t accumulator = 0;
    int bit_count = 0;
    for (char const character : text) {
        // Where char is signed, a byte above 0x7f would index before the table without the cast.
        auto const value = table[static_cast<unsigned char>(character)];
        if (value == not_a_digit)
            return std::nullopt;
        accumulator = (accumulator << 6) | value;
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(accumulator >> bit_count));
            // Drops the bits just written, so that only unused ones remain at the end: "TQ" leaves
            // 0000 and passes, "TR" leaves 0001 and is refused.
            accumulator &= (1u << bit_count) - 1;
        }
    }
    // The bits left over are filler; any set bit means a second text for the same bytes.
    if (accumulator != 0)
        return std::nullopt;
    return bytes;
}

} // namespace brinkel
