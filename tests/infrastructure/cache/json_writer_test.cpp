/*
 * Pins the exact bytes that json::Writer produces for strings, numbers, nesting and layout. Each
 * case feeds a new Writer through its calls and compares text() with expected text or with what
 * nlohmann::json dumps for the same value. Strings get the most attention: escapes and malformed
 * UTF-8 are tried at many positions, because plain runs are copied in blocks. The end covers the
 * compact and pretty layouts and whole nlohmann trees passed to write_json.
 */
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/json/writer.hpp"

namespace brinkel::json {
namespace {

TEST(JsonWriter, StringsAreEscapedAsTheValueTreeDumpsThem)
{
    struct Case {
        std::string text;
        char const* written;
    };
    Case const cases[] = {
        {"plain", R"("plain")"},
        {"quote \" and back\\slash", R"("quote \" and back\\slash")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("nul \0 unit \x1f del \x7f", 18), "\"nul \\u0000 unit \\u001f del \x7f\""},
        {"slash / stays", R"("slash / stays")"},
        {"caf\u00e9 \u2603 \U0001F600", "\"caf\u00e9 \u2603 \U0001F600\""},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.written);
        Writer out;
        out.string(row.text);
        EXPECT_EQ(out.text(), row.written);
        if (row.text.find('\x7f') == std::string::npos) { // nlohmann agrees byte for byte
            EXPECT_EQ(out.text(), nlohmann::json(row.text).dump());
        }
    }
}

TEST(JsonWriter, MalformedUtf8BecomesReplacementCharacters)
{
    Writer out;
    // The literal is split because b and c are hex digits and would otherwise be read as part of
    // the escape before them. Each malformed byte gives its own U+FFFD: one for 0xFF, one for the
    // lone lead byte 0xC3 and three for the encoded surrogate ED A0 80.
    out.string("a\xff" "b\xc3" "c\xed\xa0\x80");
    EXPECT_EQ(out.text(), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

TEST(JsonWriter, EscapesAndReplacementsLandWhereTheyStandInLongText)
{
    // Each byte that is not copied as it is, first, last, alone and beside another, among
    // runs of plain text and of letters beyond ASCII.
    std::string const fffd = "\xEF\xBF\xBD";
    struct Odd {
        std::string bytes;
        std::string written;
    };
    // The cut-off E2 82 and the overlong C0 AF give two replacements each, one per byte and not
    // one per sequence.
    Odd const odds[] = {{"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"}, {std::string(1, '\0'), "\\u0000"},
                        {"\x1f", "\\u001f"}, {"\xff", fffd}, {"\xe2\x82", fffd + fffd}, {"\xc0\xaf", fffd + fffd}};
    std::string const runs[] = {"", "x", "plain text of some length", "\xED\x95\x9C\xEA\xB8\x80", "\xF0\x9F\x98\x80"};
    for (auto const& odd : odds) {
        for (auto const& before : runs) {
            for (auto const& after : runs) {
                SCOPED_TRACE(testing::PrintToString(before + odd.bytes + after));
                Writer out;
                // The odd bytes are written twice: after the first run and at the very end. With
                // an empty run between them they stand side by side.
                out.string(before + odd.bytes + after + odd.bytes);
                EXPECT_EQ(out.text(), "\"" + before + odd.written + after + odd.written + "\"");
            }
        }
    }
}

TEST(JsonWriter, EachOddByteIsFoundInEveryPlaceOfABlock)
{
    // Plain text goes sixteen or eight bytes at a time: a byte to escape or replace must be
    // caught in every place of a block, in a block after the first and in the tail after the last.
    std::string const fffd = "\xEF\xBF\xBD";
    struct Odd {
        std::string bytes;
        std::string written;
    };
    // DEL and the complete two-byte and four-byte letters must come out unchanged, so that a block
    // scan which stops at them still copies them whole.
    Odd const odds[] = {{"\"", "\\\""}, {"\\", "\\\\"}, {"\t", "\\t"}, {std::string(1, '\0'), "\\u0000"},
                        {"\x1f", "\\u001f"}, {"\x7f", "\x7f"}, {"\xff", fffd}, {"\x80", fffd},
                        {"\xC3\xA4", "\xC3\xA4"}, {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, {"\xe2\x82", fffd + fffd}};
    for (auto const& odd : odds) {
        // Up to 40 plain bytes in front put the odd byte at each place of two 16-byte blocks and
        // into a third. With 15 in front, C3 A4 straddles the first block edge.
        for (std::size_t before = 0; before <= 40; ++before) {
            for (std::size_t const after : {std::size_t{0}, std::size_t{3}, std::size_t{8}, std::size_t{13}}) {
                std::string const text = std::string(before, 'a') + odd.bytes + std::string(after, 'z');
                SCOPED_TRACE(testing::PrintToString(text));
                Writer out;
                out.string(text);
                EXPECT_EQ(out.text(), "\"" + std::string(before, 'a') + odd.written + std::string(after, 'z') + "\"");
            }
        }
    }
}

TEST(JsonWriter, WellFormedTextIsWrittenAsTheValueTreeDumpsIt)
{
    // Every piece is complete UTF-8, so any sequence of them is well formed; dump() throws on
    // malformed text by default. ED 9F BF is the last code point before the surrogates and F4 8F
    // BF BF the last one of all.
    std::string const pieces[] = {"a", "Z", " ", "\"", "\\", "/", "\n", "\t", "\x01", "\x1f",
                                  "\xC3\xA4", "\xE2\x82\xAC", "\xED\x9F\xBF", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"};
    // A fixed seed gives the same 2000 texts on every run, so a failure can be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        std::size_t const count = random() % 40;
        for (std::size_t i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        SCOPED_TRACE(testing::PrintToString(text));
        Writer out;
        out.string(text);
        ASSERT_EQ(out.text(), nlohmann::json(text).dump());
    }
}

TEST(JsonWriter, NumbersTakeTheirShortestExactForm)
{
    struct Case {
        double value;
        char const* written;
    };
    // Whole values keep ".0" and so still read as floating point. 123456789012345.0 is written
    // out, while 1e16 and 1e21 take an exponent without a plus sign. JSON has no NaN or infinity,
    // so these become null.
    Case const cases[] = {
        {3600.0, "3600.0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1e21, "1e21"},
        {1e16, "1e16"},
        {123456789012345.0, "123456789012345.0"},
        {1.5e-7, "1.5e-7"},
        {0.0, "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.written);
        Writer out;
        out.number(row.value);
        EXPECT_EQ(out.text(), row.written);
    }
    Writer integers;
    integers.begin_array();
    integers.integer(std::numeric_limits<std::int64_t>::min());
    integers.integer(std::numeric_limits<std::uint64_t>::max());
    // uint8_t is normally a character type; it must come out as the number 0 and not as a NUL
    // byte.
    integers.integer(std::uint8_t{0});
    integers.end_array();
    EXPECT_EQ(integers.text(), "[-9223372036854775808,18446744073709551615,0]");
}

// The caller gives keys, values and matching begin and end calls; commas and line breaks are left
// to the Writer. The sample includes an empty object, an empty array and an empty key, which are
// the edge cases for both layouts.
void write_sample(Writer& out)
{
    out.begin_object();
    out.key("a");
    out.begin_array();
    out.integer(1);
    out.begin_object();
    out.end_object();
    out.begin_array();
    out.end_array();
    out.null();
    out.end_array();
    out.key("b");
    out.begin_object();
    out.key("c");
    out.boolean(false);
    out.end_object();
    out.key("");
    out.string("");
    out.end_object();
}

TEST(JsonWriter, CompactAndPrettyLayouts)
{
    Writer compact;
    write_sample(compact);
    EXPECT_EQ(compact.text(), R"({"a":[1,{},[],null],"b":{"c":false},"":""})");

    // Pretty output indents by two spaces per level, keeps empty containers on one line and ends
    // without a line break.
    Writer pretty(Layout::pretty);
    write_sample(pretty);
    EXPECT_EQ(pretty.text(), "{\n"
                             "  \"a\": [\n"
                             "    1,\n"
                             "    {},\n"
                             "    [],\n"
                             "    null\n"
                             "  ],\n"
                             "  \"b\": {\n"
                             "    \"c\": false\n"
                             "  },\n"
                             "  \"\": \"\"\n"
                             "}");
}

TEST(JsonWriter, ValueTreesKeepTheirKeysInByteOrder)
{
    auto const tree = nlohmann::json::parse(R"({"b":[1,-2,2.5,true,null],"B":{"z":"\u00e9","a":{}},"a":"x"})");
    EXPECT_EQ(write_json(tree), R"({"B":{"a":{},"z":"é"},"a":"x","b":[1,-2,2.5,true,null]})");
}

} // namespace
} // namespace brinkel::json
