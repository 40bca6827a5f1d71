/*
 * Runs tables of inputs through the header text helpers: the delay parser, the name and value
 * validators and the caseless name comparison. The rows carry their expected results, and
 * SCOPED_TRACE adds the row's text to a failure so that the row can be told apart from its
 * neighbours.
 */
#include <cstdint>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "infrastructure/http/header_rules.hpp"

namespace brinkel::http {
namespace {

TEST(RetryAfter, ReadsOnlyPlainWholeSeconds)
{
    struct Row {
        std::string_view value;
        std::optional<std::uint64_t> expected;
    };
    // The largest 64-bit value must still parse, while one more must give nullopt instead of
    // wrapping round to 0. One leading plus is accepted, so "+7" is 7, but a plus without digits
    // or a second plus is not. Spaces are refused too, so a caller has to trim the value first.
    Row const rows[] = {
        {"120", 120},
        {"+7", 7},
        {"0", 0},
        {"007", 7},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"+", std::nullopt},
        {"++5", std::nullopt},
        {"", std::nullopt},
        {"1\x80", std::nullopt},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(parse_retry_after(row.value), row.expected);
    }
}

TEST(HeaderRules, NamesMustBeTokens)
{
    struct Row {
        std::string_view name;
        bool valid;
    };
    // A space, colon, line feed, bracket or non-ASCII byte makes a name invalid, and so does
    // having no characters.
    Row const rows[] = {
        {"Accept", true},
        {"x-ms-continuationtoken", true},
        {"!#$%&'*+-.^_`|~09az", true},
        {"", false},
        {"Bad Name", false},
        {"Name:", false},
        {"Na\nme", false},
        {"Name\xC3\xA4", false},
        {"(x)", false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(is_valid_header_name(row.name), row.valid);
    }
}

TEST(HeaderRules, ValuesRefuseControlBytesButTab)
{
    struct Row {
        std::string_view value;
        bool valid;
        bool visible;
    };
    // The two flags part on the UTF-8 row: bytes above ASCII are valid in a value but are not
    // visible ASCII text. The NUL row passes its length, 3 + 1 + 4 = 8, because a view built from
    // the bare literal would stop at the NUL and test just "nul", which is valid.
    Row const rows[] = {
        {"application/json", true, true},
        {"", true, true},
        {"a\tb", true, true},
        {"caf\xC3\xA9", true, false},
        {"line\nfeed", false, false},
        {"carriage\rreturn", false, false},
        {std::string_view("nul\0byte", 8), false, false},
        {"del\x7F", false, false},
        {"~ !", true, true},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(is_valid_header_value(row.value), row.valid);
        EXPECT_EQ(is_visible_ascii_text(row.value), row.visible);
    }
}

TEST(HeaderRules, NamesCompareWithoutCase)
{
    EXPECT_TRUE(header_name_equals("Content-Type", "content-type"));
    EXPECT_TRUE(header_name_equals("RETRY-AFTER", "retry-after"));
    // A name that is a prefix of the other must not match.
    EXPECT_FALSE(header_name_equals("Content-Type", "Content-Typ"));
    EXPECT_FALSE(header_name_equals("Content_Type", "Content-Type"));
}

} // namespace
} // namespace brinkel::http
