#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/utf8.hpp"

namespace brinkel {
namespace {

using namespace std::string_view_literals;

struct Utf8Row {
    std::string_view bytes;
    bool valid;
};

TEST(Utf8, AcceptsWellFormedTextOnly)
{
    Utf8Row const rows[] = {
        {""sv, true},
        {"plain ascii\x7F"sv, true},
        {"a\0b"sv, true},
        {"\xC2\x80"sv, true},                 // U+0080, the first two-byte form
        {"\xDF\xBF"sv, true},                 // U+07FF
        {"\xE0\xA0\x80"sv, true},             // U+0800
        {"\xED\x9F\xBF"sv, true},             // U+D7FF, just below the surrogates
        {"\xEE\x80\x80"sv, true},             // U+E000, just above them
        {"\xF0\x90\x80\x80"sv, true},         // U+10000
        {"\xF4\x8F\xBF\xBF"sv, true},         // U+10FFFF, the last code point
        {"\xEC\xA0\x80\xEB\xA5\x98"sv, true}, // Korean
        {"\x80"sv, false},                    // a lone continuation byte
        {"\xC0\xAF"sv, false},                // overlong "/"
        {"\xC1\xBF"sv, false},                // overlong
        {"\xE0\x9F\xBF"sv, false},            // overlong U+07FF
        {"\xF0\x8F\xBF\xBF"sv, false},        // overlong U+FFFF
        {"\xED\xA0\x80"sv, false},            // U+D800, a surrogate
        {"\xED\xBF\xBF"sv, false},            // U+DFFF
        {"\xF4\x90\x80\x80"sv, false},        // U+110000
        {"\xF5\x80\x80\x80"sv, false},
        {"\xFF"sv, false},
        {"\xC2"sv, false},                    // cut short
        {"\xE2\x82"sv, false},
        {"\xF0\x9F\x98"sv, false},
        {"\xC2\x41"sv, false},                // a lead byte without its continuation
        {"ok\xE2\x82\xACok\xE2"sv, false},    // a good sequence, then a cut one
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
        EXPECT_EQ(is_valid_utf8(row.bytes), row.valid);
    }
}

} // namespace
} // namespace brinkel
