#include <string>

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
        {"broken UTF-8", "\xff", "", "invalid unicode code point"},
        {"control character", "\x01", "", "control character (\\u0000-\\u001F) found while parsing a string"},
    };
    for (auto const& row : rows) {
        for (std::size_t before = 0; before < 40; ++before) {
            for (std::size_t after : {0u, 1u, 15u, 17u}) {
                SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(before) + "+" + std::to_string(after));
                std::string const head(before, 'a');
                std::string const tail(after, 'b');
                auto value = read_json<std::string>("\"" + head + row.inserted + tail + "\"");
                if (std::string_view(row.failure).empty()) {
                    ASSERT_TRUE(value) << value.error().display();
                    EXPECT_EQ(*value, head + row.decoded + tail);
                } else {
                    ASSERT_FALSE(value);
                    EXPECT_EQ(value.error().text, row.failure);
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

} // namespace
} // namespace brinkel::json
