#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/json/record.hpp"
#include "support/json/value_tree.hpp"

namespace brinkel::json {
namespace {

using namespace std::string_literals;

struct Row {
    std::string_view name;
    std::string text;
};

// The public JSON test suite's inputs that hold a whole value and then more: a second value,
// a closer, a comment, garbage or a NUL byte. Each must be refused as a whole.
Row const value_then_more[] = {
    {"n_array_comma_after_close", R"([""],)"},
    {"n_array_extra_close", R"(["x"]])"},
    {"n_multidigit_number_then_00", "123\0"s},
    {"n_number_then_00", "1\0"s},
    {"n_object_trailing_comment", R"({"a":"b"}/**/)"},
    {"n_object_trailing_comment_open", R"({"a":"b"}/**//)"},
    {"n_object_trailing_comment_slash_open", R"({"a":"b"}//)"},
    {"n_object_trailing_comment_slash_open_incomplete", R"({"a":"b"}/)"},
    {"n_object_with_trailing_garbage", R"({"a":"b"}#)"},
    {"n_string_with_trailing_garbage", R"(""x)"},
    {"n_structure_array_trailing_garbage", "[1]x"},
    {"n_structure_array_with_extra_array_close", "[1]]"},
    {"n_structure_close_unopened_array", "1]"},
    {"n_structure_double_array", "[][]"},
    {"n_structure_number_with_trailing_garbage", "2@"},
    {"n_structure_object_followed_by_closing_object", "{}}"},
    {"n_structure_object_with_trailing_garbage", R"({"a": true} "x")"},
    {"n_structure_trailing_#", R"({"a":"b"}#{})"},
    // What a page could send to have a second call read, or a first one taken, unseen.
    {"a second message", R"({"cmd":"app_info","args":{}}{"cmd":"logout","args":{}})"},
    {"a second message after a NUL", "{\"cmd\":\"app_info\"}\0{\"cmd\":\"logout\"}"s},
    {"a NUL after white space", "{} \0"s},
    {"a form feed, which is no JSON white space", "{}\f"},
    {"a vertical tab", "[]\v"},
    {"a no-break space", "{}\u00a0"},
};

TEST(ValueTree, RefusesAnythingButWhiteSpaceAfterTheValue)
{
    for (auto const& row : value_then_more) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(parse_value_tree(row.text).has_value());
        EXPECT_FALSE(parse_json_document(row.text).has_value());
        // The typed reader, which already stood firm, as the reference.
        auto const typed = read_json<nlohmann::json>(row.text);
        ASSERT_FALSE(typed.has_value());
        EXPECT_TRUE(typed.error().display().starts_with("trailing characters")) << typed.error().display();
    }
}

TEST(ValueTree, TakesTheValueWithWhiteSpaceAroundIt)
{
    struct Accepted {
        std::string_view name;
        std::string text;
        nlohmann::json value;
    };
    Accepted const rows[] = {
        {"y_structure_trailing_newline", "[\"a\"]\n", nlohmann::json::array({"a"})},
        {"y_array_with_trailing_space", "[2] ", nlohmann::json::array({2})},
        {"y_structure_whitespace_array", " [] ", nlohmann::json::array()},
        {"every white space byte", " \t\r\n{\"a\":1}\r\n\t ", {{"a", 1}}},
        {"an escaped NUL inside a string", R"({"a\u0000":"\u0000"})", {{"a\0"s, "\0"s}}},
        {"a lone number", "42", 42},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parse_value_tree(row.text), row.value);
        EXPECT_EQ(parse_json_document(row.text), row.value);
    }
}

TEST(ValueTree, KeepsAnIntegerPastSixtyFourBitsAsItsText)
{
    auto const tree = parse_value_tree(R"({"id":18446744073709551616})");
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(big_integer_text(tree->at("id")), "18446744073709551616");
    // The plain tree makes it a float, which readers of texts and flags never look at.
    EXPECT_TRUE(parse_json_document(R"({"id":18446744073709551616})")->at("id").is_number_float());
}

std::string nested(std::size_t depth, std::string_view open, std::string_view inner, std::string_view close)
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}

// A service answer read as a tree nests no deeper than a message of the page may: a megabyte
// of open brackets is refused rather than built into a million arrays.
TEST(ValueTree, RefusesNestingPastTheDepthLimit)
{
    struct DepthRow {
        std::string_view name;
        std::string text;
        bool accepted;
    };
    DepthRow const rows[] = {
        {"arrays at the limit", nested(max_tree_depth, "[", "1", "]"), true},
        {"arrays one past it", nested(max_tree_depth + 1, "[", "1", "]"), false},
        {"objects at the limit", nested(max_tree_depth - 1, R"({"a":)", "[]", "}"), true},
        {"objects one past it", nested(max_tree_depth, R"({"a":)", "{}", "}"), false},
        {"a megabyte of open brackets", std::string(1 << 20, '['), false},
        {"a megabyte of nesting, closed", nested(1 << 19, "[", "", "]"), false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parse_value_tree(row.text).has_value(), row.accepted);
        EXPECT_EQ(parse_json_document(row.text).has_value(), row.accepted);
    }
}

} // namespace
} // namespace brinkel::json
