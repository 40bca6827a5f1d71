/*
 * Tests case-blind comparison, lowering and prefix matching that fold only the 26 ASCII letters.
 * The rows sit on the edges of that range and include UTF-8 text, whose bytes must come through
 * untouched.
 */
#include <string_view>

#include <gtest/gtest.h>

#include "support/ascii_case.hpp"

namespace brinkel {
namespace {

struct CaseRow {
    std::string_view a;
    std::string_view b;
    bool equal;
};

TEST(AsciiCase, ComparesOnlyTheLettersAToZWithoutCase)
{
    CaseRow const rows[] = {
        {"", "", true},
        {"Host", "host", true},
        {"RETRY-AFTER", "retry-after", true},
        {"3F2504E0-4F89", "3f2504e0-4f89", true},
        {"host", "hosts", false},
        {"host", "hist", false},
        {"@", "`", false},          // one apart from 'A' and 'a', not letters
        {"[", "{", false},          // the same 32 apart, not letters
        {"\xC3\x89", "\xC3\xA9", false}, // É and é: other bytes never fold
        {"\xC4\xB0", "i", false},        // U+0130 is not ASCII
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(testing::Message() << '"' << row.a << "\" vs \"" << row.b << '"');
        EXPECT_EQ(equals_ignoring_ascii_case(row.a, row.b), row.equal);
        // The swapped order catches a comparison that folds only one side or measures only the
        // first argument's length.
        EXPECT_EQ(equals_ignoring_ascii_case(row.b, row.a), row.equal);
    }
}

TEST(AsciiCase, LowersOnlyCapitalLetters)
{
    struct Row {
        std::string_view text;
        std::string_view lowered;
    };
    // The third row holds both ends of each letter range with their neighbours '@', '[', '`' and
    // '{', so a range that is off by one fails.
    Row const rows[] = {
        {"", ""},
        {"Won't Fix", "won't fix"},
        {"AZaz@[`{09", "azaz@[`{09"},
        {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ascii_lower(row.text), row.lowered);
    }
}

TEST(AsciiCase, FindsAPrefixWithoutCase)
{
    EXPECT_TRUE(starts_with_ignoring_ascii_case("HTTPS://example.test", "https://"));
    EXPECT_TRUE(starts_with_ignoring_ascii_case("http://", "http://"));
    // The text is shorter than the prefix: the answer must be false, without reading past its end.
    EXPECT_FALSE(starts_with_ignoring_ascii_case("http:", "http://"));
    EXPECT_FALSE(starts_with_ignoring_ascii_case("file:///", "http://"));
}

} // namespace
} // namespace brinkel
