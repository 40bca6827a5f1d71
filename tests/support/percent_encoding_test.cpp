/*
 * Runs one table of byte strings through the percent encoder with two kept sets, and checks that a
 * byte outside the set becomes a percent sign and two upper-case hex digits. A second test checks
 * that the appending form leaves the string's earlier content in place.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/percent_encoding.hpp"

namespace brinkel {
namespace {

using namespace std::string_view_literals;

struct EncodingRow {
    std::string_view text;
    std::string_view unreserved; // RFC 3986's kept set
    std::string_view slashes;    // letters, digits and "/" only
};

TEST(PercentEncoding, KeepsExactlyTheCallersSet)
{
    // This set keeps the slash and escapes "-._~", the reverse of the unreserved set: "a/b c"
    // gives "a/b%20c" here and "a%2Fb%20c" there.
    KeptBytes const letters_digits_and_slash = KeptBytes::alphanumerics_and("/");
    EncodingRow const rows[] = {
        {"", "", ""},
        {"AZaz09", "AZaz09", "AZaz09"},
        {"-._~", "-._~", "%2D%2E%5F%7E"},
        {"a/b c", "a%2Fb%20c", "a/b%20c"},
        {"!*'();:@&=+$,?#[]%", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%3F%23%5B%5D%25",
         "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%3F%23%5B%5D%25"},
        {"\0\x1F\x7F"sv, "%00%1F%7F", "%00%1F%7F"},
        {"\xC3\xA9\xFF", "%C3%A9%FF", "%C3%A9%FF"}, // bytes, upper-case hex
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
        EXPECT_EQ(percent_encode(row.text, unreserved_bytes), row.unreserved);
        EXPECT_EQ(percent_encode(row.text, letters_digits_and_slash), row.slashes);
    }
}

TEST(PercentEncoding, AppendsAfterWhatIsThere)
{
    std::string out = "q=";
    append_percent_encoded(out, "a b", unreserved_bytes);
    EXPECT_EQ(out, "q=a%20b");
}

} // namespace
} // namespace brinkel
