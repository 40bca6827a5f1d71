/*
 * Tests Base64 encoding and decoding over both alphabets, with and without padding. One table of
 * known spellings serves the encoder and the decoder, and a sweep then checks that the two undo
 * each other. The last test lists texts that the decoder must refuse outright rather than repair.
 * Decoding has to be given the same alphabet and padding as the encoding.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/base64.hpp"

namespace brinkel {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    // Copies the characters as bytes, without a terminating NUL.
    return {text.begin(), text.end()};
}

struct EncodingRow {
    std::vector<std::uint8_t> bytes;
    std::string_view standard_padded;
    std::string_view url_safe_padded;
    std::string_view url_safe_unpadded;
};

std::vector<EncodingRow> encoding_rows()
{
    // In the rows where the alphabets differ, 0xfb 0xff splits into the six-bit groups 111110,
    // 111111 and 111100, that is 62, 63 and 60. The first two are written "+/" or "-_", and 60 is
    // '8' in both alphabets.
    return {
        // RFC 4648 section 10.
        {bytes_of(""), "", "", ""},
        {bytes_of("f"), "Zg==", "Zg==", "Zg"},
        {bytes_of("fo"), "Zm8=", "Zm8=", "Zm8"},
        {bytes_of("foo"), "Zm9v", "Zm9v", "Zm9v"},
        {bytes_of("foob"), "Zm9vYg==", "Zm9vYg==", "Zm9vYg"},
        {bytes_of("fooba"), "Zm9vYmE=", "Zm9vYmE=", "Zm9vYmE"},
        {bytes_of("foobar"), "Zm9vYmFy", "Zm9vYmFy", "Zm9vYmFy"},
        // The two digits where the alphabets differ.
        {{0xfb, 0xff}, "+/8=", "-_8=", "-_8"},
        {{0xfb, 0xef, 0xbe}, "++++", "----", "----"},
        {{0xff, 0xff, 0xff, 0x00}, "////AA==", "____AA==", "____AA"},
    };
}

TEST(Base64, EncodesBothAlphabetsWithAndWithoutPadding)
{
    for (auto const& row : encoding_rows()) {
        SCOPED_TRACE(row.standard_padded);
        EXPECT_EQ(base64_encode(row.bytes), row.standard_padded);
        EXPECT_EQ(base64_encode(row.bytes, Base64Alphabet::url_safe), row.url_safe_padded);
        EXPECT_EQ(base64_encode(row.bytes, Base64Alphabet::url_safe, Base64Padding::unpadded), row.url_safe_unpadded);
    }
    // The overload for text gives the same result as the one for bytes.
    EXPECT_EQ(base64_encode(std::string_view("foob")), "Zm9vYg==");
}

TEST(Base64, DecodesWhatItEncodes)
{
    for (auto const& row : encoding_rows()) {
        SCOPED_TRACE(row.standard_padded);
        EXPECT_EQ(base64_decode(row.standard_padded), row.bytes);
        EXPECT_EQ(base64_decode(row.url_safe_padded, Base64Alphabet::url_safe), row.bytes);
        EXPECT_EQ(base64_decode(row.url_safe_unpadded, Base64Alphabet::url_safe, Base64Padding::unpadded), row.bytes);
    }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryTailLength)
{
    // Lengths 0 to 6 reach each remainder modulo 3 at least twice, so all three tail shapes occur
    // both with and without full groups before them.
    for (std::size_t length = 0; length <= 6; ++length) {
        for (int first = 0; first < 256; ++first) {
            std::vector<std::uint8_t> bytes;
            // Steps by 37 and wraps at 256: a first byte of 250 is followed by 31 and 68. As the
            // first byte runs through all 256 values, so does the byte at each later position.
            for (std::size_t index = 0; index < length; ++index)
                bytes.push_back(static_cast<std::uint8_t>(first + 37 * index));
            for (auto const alphabet : {Base64Alphabet::standard, Base64Alphabet::url_safe}) {
                for (auto const padding : {Base64Padding::padded, Base64Padding::unpadded}) {
                    auto const text = base64_encode(bytes, alphabet, padding);
                    auto const decoded = base64_decode(text, alphabet, padding);
                    // An assertion rather than an expectation, so a broken codec reports its first
                    // bad case and not thousands.
                    ASSERT_EQ(decoded, bytes) << "length " << length << ", first byte " << first << ", text " << text;
                }
            }
        }
    }
}

TEST(Base64, StrictDecoderRefusals)
{
    struct Row {
        std::string_view text;
        Base64Alphabet alphabet;
        Base64Padding padding;
        std::string_view why;
    };
    constexpr auto standard = Base64Alphabet::standard;
    constexpr auto url_safe = Base64Alphabet::url_safe;
    constexpr auto padded = Base64Padding::padded;
    constexpr auto unpadded = Base64Padding::unpadded;
    // The trailing-bit rows have a valid shape but no canonical meaning. In "Zh==" the digit 'h'
    // is 33, or 100001, and its low four bits belong to no byte; only "Zg==", where 'g' is 100000,
    // is accepted. Likewise '9' in "Zm9=" is 61, with a stray low bit, where '8' is 60. The NUL
    // row states its length, because a string_view built from the bare literal would end at the
    // NUL and test "Zm" instead.
    Row const rows[] = {
        {"Zg", standard, padded, "padding missing"},
        {"Zg=", standard, padded, "padding short"},
        {"Zm8", standard, padded, "length not a multiple of four"},
        {"Zg===", standard, padded, "too much padding"},
        {"Z===", standard, padded, "three padding characters"},
        {"====", standard, padded, "padding only"},
        {"Zg==Zg==", standard, padded, "padding inside"},
        {"Zm=v", standard, padded, "padding between digits"},
        {"Zg==", url_safe, unpadded, "padding where none is allowed"},
        {"Zm8=", url_safe, unpadded, "one padding where none is allowed"},
        {"Z", url_safe, unpadded, "one digit holds no byte"},
        {"Zm9vY", url_safe, unpadded, "five digits"},
        {"Zh==", standard, padded, "trailing bits set after one byte"},
        {"Zm9=", standard, padded, "trailing bits set after two bytes"},
        {"Zh", url_safe, unpadded, "trailing bits set, unpadded"},
        {"-_8=", standard, padded, "url-safe digits in the standard alphabet"},
        {"+/8=", url_safe, padded, "standard digits in the url-safe alphabet"},
        {"Zm9v\n", standard, padded, "line break"},
        {"Zm 9v", standard, padded, "space"},
        {"Zm9v\x80", standard, padded, "byte above ASCII"},
        {std::string_view("Zm\0v", 4), standard, padded, "NUL"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.why);
        // The whole text is refused, even where it starts with valid groups as "Zm9v\n" does; no
        // partial result comes back.
        EXPECT_EQ(base64_decode(row.text, row.alphabet, row.padding), std::nullopt);
    }
}

} // namespace
} // namespace brinkel
