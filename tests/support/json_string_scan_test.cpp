#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/json/record.hpp"
#include "tests/support/json_test_records.hpp"

namespace brinkel::json {
namespace {

// Strings are scanned in blocks; whatever byte ends or breaks a run must be found at every
// offset within and across blocks.
TEST(JsonStringScan, EveryOffsetFindsTheByteThatMatters)
{
    struct Row {
        char const* name;
        std::string inserted; // as written inside the quotes
        std::string decoded;  // empty with `failure` set: the read fails
        char const* failure = "";
    };
    Row const rows[] = {
        {"escape", "\\n", "\n"},
        {"escaped quote", "\\\"", "\""},
        {"two-byte character", "\xc3\xa9", "\xc3\xa9"},
        {"surrogate pair", "\\ud83d\\ude00", "\xf0\x9f\x98\x80"},
        {"broken UTF-8", "\xff", "", "invalid unicode code point"},
        {"control character", "\x01", "", "control character (\\u0000-\\u001F) found while parsing a string"},
    };
    for (auto const& row : rows) {
        for (std::size_t before = 0; before < 40; ++before) {
            for (std::size_t after : {0u, 1u, 15u, 17u}) {
                SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(before) + "+" + std::to_string(after));
                std::string const head(before, 'a');
                std::string const tail(after, 'b');
                std::string const quoted = "\"" + head + row.inserted + tail + "\"";
                auto value = read_json<std::string>(quoted);
                // Inside a record more input follows the string, so its end falls inside a block.
                auto record = read_json<testing::Project>("{\"id\":" + quoted + ",\"name\":\"n\"}");
                if (std::string_view(row.failure).empty()) {
                    ASSERT_TRUE(value) << value.error().display();
                    EXPECT_EQ(*value, head + row.decoded + tail);
                    ASSERT_TRUE(record) << record.error().display();
                    EXPECT_EQ(record->id, head + row.decoded + tail);
                    EXPECT_EQ(record->name, "n");
                } else {
                    ASSERT_FALSE(value);
                    EXPECT_EQ(value.error().text, row.failure);
                    ASSERT_FALSE(record);
                    EXPECT_EQ(record.error().text, row.failure);
                }
            }
        }
    }
}

// Keys in declared order are matched in place; every other spelling must read the same.
TEST(JsonKeyMatch, InPlaceMatchingAgreesWithReadingTheKey)
{
    struct Row {
        char const* input;
        char const* id; // empty with `failure` set: the read fails
        char const* name;
        char const* failure = "";
    };
    Row const rows[] = {
        {R"({"id":"1","name":"a"})", "1", "a"},
        {R"( { "id" : "1" , "name" : "a" } )", "1", "a"},
        {R"({"name":"a","id":"1"})", "1", "a"},
        {R"({"id":"1","name":"a"})", "1", "a"},
        {R"({"idx":"2","id":"1"})", "1", ""},
        {R"({"id":"1","id":"2"})", "", "", "duplicate field `id` at line 1 column 14"},
        {R"({"name":"a","id":"1","name":"b"})", "", "", "duplicate field `name` at line 1 column 27"},
        {R"({"id":"1",})", "", "", "trailing comma at line 1 column 11"},
        {R"({"i\u0064":"1","name":"a"})", "1", "a"},
        {R"({"id":"1","name":"a","id":"2"})", "", "", "duplicate field `id` at line 1 column 25"},
        {R"({"id":"1","name":"a","name":"b"})", "", "", "duplicate field `name` at line 1 column 27"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.input);
        auto value = read_json<testing::Project>(row.input);
        if (std::string_view(row.failure).empty()) {
            ASSERT_TRUE(value) << value.error().display();
            EXPECT_EQ(value->id, row.id);
            EXPECT_EQ(value->name, row.name);
        } else {
            ASSERT_FALSE(value);
            EXPECT_EQ(value.error().display(), row.failure);
        }
    }
}

// "ok" and two members of each record read, or the failure.
template <class Record, auto First, auto Second>
std::string list_outcome(std::string_view input)
{
    auto read = read_json<std::vector<Record>>(input);
    if (!read)
        return read.error().display();
    std::string summary = "ok";
    for (auto const& record : *read)
        summary += " " + record.*First + "/" + record.*Second;
    return summary;
}

// A record type remembers the order its keys came in last time and matches the next key as
// bytes; whatever order, spelling or fault the next object has must read as if nothing were
// remembered. Each input is read twice, the second time with what the first taught.
TEST(JsonKeyMatch, RememberedKeyOrderAgreesWithReadingTheKey)
{
    constexpr auto profiles = &list_outcome<testing::Profile, &testing::Profile::id, &testing::Profile::display_name>;
    constexpr auto presets = &list_outcome<testing::Preset, &testing::Preset::alias, &testing::Preset::name>;
    struct Row {
        char const* input;
        char const* expected;
        std::string (*read)(std::string_view);
    };
    Row const rows[] = {
        {R"([{"junk":1,"displayName":"A","id":"x"},{"junk":[2],"displayName":"B","id":"y"}])", "ok x/A y/B", profiles},
        {R"([{"displayName":"A","id":"x"},{"id":"y","displayName":"B"}])", "ok x/A y/B", profiles},
        // Both orders taught, then a third member the remembered order predicts.
        {R"([{"id":"x","displayName":"A"},{"displayName":"B","id":"y"},{"displayName":"C","id":"z","displayName":"D"}])",
         "duplicate field `displayName` at line 1 column 100", profiles},
        {R"([{"id":"x","displayName":"A"},{"id":"y","display\u004eame":"B"}])", "ok x/A y/B", profiles},
        {R"([{"id":"x","displayName":"A"},{ "id" : "y" , "displayName" : "B" }])", "ok x/A y/B", profiles},
        {R"([{"id":"x","displayName":"A"},{"id":"y","displayNameX":"B"}])", "ok x/A y/", profiles},
        {R"([{"id":"x","displayName":"A"},{"id":"y","displayName":)", "EOF while parsing a value at line 1 column 54", profiles},
        {R"([{"id":"x"},{"displayName":"B"}])", "missing field `id` at line 1 column 31", profiles},
        {R"([{"id":"x","junk":1,"junk":2},{"id":"y","junk":3,"junk":4}])", "ok x/ y/", profiles},
        {R"([{"alias":"a","name":"n","body":"b"},{"alias":"a","x":1,"name":"n","body":"b"}])",
         "unknown field `x`, expected one of `alias`, `name`, `body` at line 1 column 53", presets},
        {R"([{"alias":"a","name":"n","body":"b"},{"alias":"c","name":"m","body":"d"}])", "ok a/n c/m", presets},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (auto const& row : rows) {
            SCOPED_TRACE(row.input);
            EXPECT_EQ(row.read(row.input), row.expected);
        }
    }
}

// Long strings are scanned in wider blocks, the last one ending at the input's end: the byte
// that ends or breaks a run must be found at every offset across several of them.
TEST(JsonStringScan, LongStringsFindTheirEndAtEveryOffset)
{
    for (std::size_t length = 0; length < 200; ++length) {
        for (char const* lead : {"", "\xc3\xa9"}) {
            SCOPED_TRACE(std::to_string(length) + (*lead != 0 ? " after a two-byte character" : ""));
            std::string const text = lead + std::string(length, 'a');
            auto alone = read_json<std::string>("\"" + text + "\"");
            ASSERT_TRUE(alone) << alone.error().display();
            EXPECT_EQ(*alone, text);
            auto skipped = read_json<testing::Project>("{\"junk\":[\"" + text + "\"],\"id\":\"" + text + "\\n\"}");
            ASSERT_TRUE(skipped) << skipped.error().display();
            EXPECT_EQ(skipped->id, text + "\n");
            auto cut = read_json<std::string>("\"" + text);
            ASSERT_FALSE(cut);
            EXPECT_EQ(cut.error().display(), "EOF while parsing a string at line 1 column " + std::to_string(text.size() + 1));
            auto broken = read_json<testing::Project>("{\"id\":\"" + text + "\x01\"}");
            ASSERT_FALSE(broken);
            EXPECT_EQ(broken.error().display(), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column "
                                                    + std::to_string(text.size() + 8));
        }
    }
}

// A text with many escapes, such as a description: every escape, character and fault must
// read the same at every offset, after any number of escapes already decoded.
TEST(JsonStringScan, TextsWithManyEscapesDecodeAlikeAtEveryOffset)
{
    struct Row {
        char const* name;
        std::string inserted; // as written inside the quotes
        std::string decoded;  // empty with `failure` set: the read fails
        char const* failure = "";
        int named = -1; // the inserted byte the failure names; -1 for the closing quote
    };
    Row const rows[] = {
        {"one-letter escapes", "\\\"\\/\\b\\f\\n\\r\\t\\\\", "\"/\b\f\n\r\t\\"},
        {"hex escape", "\\u00e9", "\xc3\xa9"},
        {"two-byte character", "\xc3\xa9", "\xc3\xa9"},
        {"broken UTF-8", "\xc3(", "", "invalid unicode code point"},
        {"unknown escape", "\\x", "", "invalid escape", 1},
        {"control character", "\x1f", "", "control character (\\u0000-\\u001F) found while parsing a string", 0},
    };
    for (auto const& row : rows) {
        for (std::size_t before = 0; before < 140; before += 3) {
            SCOPED_TRACE(std::string(row.name) + " after " + std::to_string(before));
            // An escape every seven bytes leads up to the inserted bytes.
            std::string written;
            std::string decoded;
            for (std::size_t i = 0; i < before; ++i) {
                written += i % 7 == 6 ? "\\n" : "a";
                decoded += i % 7 == 6 ? "\n" : "a";
            }
            std::string const tail(70, 'z');
            auto record = read_json<testing::Project>("{\"id\":\"" + written + row.inserted + tail + "\",\"name\":\"n\"}");
            if (std::string_view(row.failure).empty()) {
                ASSERT_TRUE(record) << record.error().display();
                EXPECT_EQ(record->id, decoded + row.decoded + tail);
                EXPECT_EQ(record->name, "n");
            } else {
                std::size_t const named = 7 + written.size() + (row.named < 0 ? row.inserted.size() + tail.size() : row.named);
                ASSERT_FALSE(record);
                EXPECT_EQ(record.error().display(), std::string(row.failure) + " at line 1 column " + std::to_string(named + 1));
            }
        }
    }
}

// What reading a string into a std::string gives (the text or the failure where it stands), and
// what reading it as a view gives, which decodes byte by byte.
std::pair<std::string, std::string> string_read_both_ways(std::string const& input)
{
    auto outcome = [](TextSource& source, bool read, std::string_view text) {
        if (read && source.finish())
            return "ok " + std::string(text);
        return source.error().display();
    };
    TextSource into_string(input);
    std::string decoded;
    bool const read = into_string.read_string(decoded, "a string");
    TextSource into_view(input);
    std::string_view viewed;
    bool const read_view = into_view.read_string_view(viewed, "a string");
    return {outcome(into_string, read, decoded), outcome(into_view, read_view, viewed)};
}

// Escapes are decoded a block at a time, an escape cut by a block's end taken up by the next:
// every escape, character and fault must read as the byte-by-byte decoding reads it, wherever it
// falls among the blocks, which start at the string's first escape.
TEST(JsonStringScan, EscapesAcrossBlockEdgesReadAsDecodedByteByByte)
{
    char const* const inserted[] = {
        "\\n", "\\\\", "\\\"", "\\\\\\\"", "\\n\\t\\/\\b", "\\u00e9", "\\ud83d\\ude00", "\\x", "\\u12x4",
        "\x01", "\xc3\xa9", "\xc3(", "\\",
    };
    for (char const* bytes : inserted) {
        for (std::size_t before = 0; before < 140; ++before) {
            for (std::size_t after : {0u, 1u, 63u}) {
                for (char const* end : {"\"", "\",\"more\"", ""}) {
                    std::string const input = "\"\\t" + std::string(before, 'a') + bytes + std::string(after, 'b') + end;
                    SCOPED_TRACE(input);
                    auto const [as_string, as_view] = string_read_both_ways(input);
                    EXPECT_EQ(as_string, as_view);
                }
            }
        }
    }
    // The table's texts do take both roads, and a plain one reads whole.
    EXPECT_EQ(string_read_both_ways("\"\\ta\\nb\"").first, "ok \ta\nb");
    EXPECT_EQ(string_read_both_ways("\"\\ta\\x\"").first, "invalid escape at line 1 column 6");
    EXPECT_EQ(string_read_both_ways(R"("\ta\")").first, "EOF while parsing a string at line 1 column 6");
}

// Short integers are read on a quick road, longer ones and any with a fraction or an
// exponent in full: every length must read the same, whether the number ends the input or not.
TEST(JsonNumberScan, IntegersOfEveryLengthReadAlike)
{
    std::uint64_t value = 0;
    for (int digits = 1; digits <= 20; ++digits) {
        value = value * 10 + static_cast<std::uint64_t>(digits % 10);
        std::string const text = std::to_string(value);
        SCOPED_TRACE(text);
        auto alone = read_json<std::uint64_t>(text);
        ASSERT_TRUE(alone) << alone.error().display();
        EXPECT_EQ(*alone, value);
        auto in_record = read_json<testing::Widths>("{\"u64\":" + text + ",\"flag\":true}");
        ASSERT_TRUE(in_record) << in_record.error().display();
        EXPECT_EQ(in_record->u64, value);
        EXPECT_TRUE(in_record->flag);
        for (char const* suffix : {".5", "e1", "E0"}) {
            auto fraction = read_json<testing::Widths>("{\"u64\":" + text + suffix + "}");
            ASSERT_FALSE(fraction);
            EXPECT_TRUE(fraction.error().text.starts_with("invalid type: floating point")) << fraction.error().text;
        }
        auto leading_zero = read_json<testing::Widths>("{\"u64\":0" + text + "}");
        ASSERT_FALSE(leading_zero);
        EXPECT_EQ(leading_zero.error().text, "invalid number");
    }
    auto zero = read_json<testing::Widths>(R"({"u64":0,"u32":0})");
    ASSERT_TRUE(zero) << zero.error().display();
    EXPECT_EQ(zero->u64, 0u);
}

// Negative integers take the quick road too: every length reads as the full reader reads it,
// into a signed field, an unsigned one, a float and a raw value alike.
TEST(JsonNumberScan, NegativeIntegersOfEveryLengthReadAlike)
{
    std::int64_t value = 0;
    for (int digits = 1; digits <= 19; ++digits) {
        value = value * 10 + digits % 10;
        std::string const text = "-" + std::to_string(value);
        SCOPED_TRACE(text);
        auto in_record = read_json<testing::Widths>("{\"i64\":" + text + ",\"f64\":" + text + ",\"flag\":true}");
        ASSERT_TRUE(in_record) << in_record.error().display();
        EXPECT_EQ(in_record->i64, -value);
        EXPECT_EQ(in_record->f64, static_cast<double>(-value));
        EXPECT_TRUE(in_record->flag);
        auto raw = read_json<nlohmann::json>(text);
        ASSERT_TRUE(raw) << raw.error().display();
        EXPECT_EQ(raw->get<std::int64_t>(), -value);
        auto unsigned_field = read_json<testing::Widths>("{\"u64\":" + text + "}");
        ASSERT_FALSE(unsigned_field);
        EXPECT_EQ(unsigned_field.error().text, "invalid value: integer `" + text + "`, expected u64");
        auto narrow = read_json<testing::Widths>("{\"i8\":" + text + "}");
        if (value <= 128) {
            ASSERT_TRUE(narrow) << narrow.error().display();
            EXPECT_EQ(narrow->i8, -value);
        } else {
            ASSERT_FALSE(narrow);
            EXPECT_EQ(narrow.error().text, "invalid value: integer `" + text + "`, expected i8");
        }
        for (char const* suffix : {".5", "e1"}) {
            auto fraction = read_json<testing::Widths>("{\"i64\":" + text + suffix + "}");
            ASSERT_FALSE(fraction);
            EXPECT_TRUE(fraction.error().text.starts_with("invalid type: floating point")) << fraction.error().text;
        }
        auto leading_zero = read_json<testing::Widths>("{\"i64\":-0" + text.substr(1) + "}");
        ASSERT_FALSE(leading_zero);
        EXPECT_EQ(leading_zero.error().display(), "invalid number at line 1 column 10");
    }
    auto zero = read_json<testing::Widths>(R"({"i64":-0,"i8":-0})");
    ASSERT_TRUE(zero) << zero.error().display();
    EXPECT_EQ(zero->i64, 0);
    auto cut = read_json<testing::Widths>(R"({"i64":-)");
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().display(), "EOF while parsing a value at line 1 column 8");
}

} // namespace
} // namespace brinkel::json
