/*
 * Checks the shortest text of a double in two ways: a table fixes the exact spelling, and a walk
 * over bit patterns checks that the text reads back to the same bits. The table covers layout,
 * which the walk does not judge; the walk covers far more values than the table lists.
 */
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "support/float_text.hpp"

namespace brinkel {
namespace {

TEST(FloatText, ShortestTextInEachLayout)
{
    struct Row {
        double value;
        std::string_view text;
    };
    // Rows sit on both sides of the layout switches: 1e15 is written out and 1e16 gets an
    // exponent, just as 1e-5 is written out and 1e-6 is not. 9007199254740993 is 2^53 + 1, which
    // no double holds, so the literal itself already rounds to 9007199254740992.
    Row const rows[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {-1.5, "-1.5"},
        {100.0, "100.0"},
        {3600.0, "3600.0"},
        {9007199254740993.0, "9007199254740992.0"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {1.5e16, "1.5e16"},
        {1e17, "1e17"},
        {12.34, "12.34"},
        {-123.456, "-123.456"},
        {1234567890123456.7, "1234567890123456.8"},
        {0.1, "0.1"},
        {0.30000000000000004, "0.30000000000000004"},
        {0.001234, "0.001234"},
        {2.5e-5, "0.000025"},
        {1e-5, "0.00001"},
        {1e-6, "1e-6"},
        {1e-7, "1e-7"},
        {5e-7, "5e-7"},
        {1.5e-7, "1.5e-7"},
        {-1.23456789e-7, "-1.23456789e-7"},
        {1e21, "1e21"},
        {1e30, "1e30"},
        {1.234e33, "1.234e33"},
        {123456789012345680.0, "1.2345678901234568e17"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {-1.7976931348623157e308, "-1.7976931348623157e308"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(format_f64_shortest(row.value), row.text);
    }
}

TEST(FloatText, ReadsBackAsTheSameDouble)
{
    // A fixed walk over bit patterns reaches every exponent and layout.
    std::uint64_t bits = 0x9e3779b97f4a7c15u;
    int checked = 0;
    for (int step = 0; step < 20000; ++step) {
        // Unsigned arithmetic wraps, so every run visits the same patterns.
        bits = bits * 6364136223846793005u + 1442695040888963407u;
        auto const value = std::bit_cast<double>(bits);
        // Infinities and NaNs share one exponent out of 2048, so about 10 of the 20000 steps
        // should be skipped, well inside the margin of the count check below.
        if (!std::isfinite(value))
            continue;
        auto const text = format_f64_shortest(value);
        double read = 0;
        auto const parsed = std::from_chars(text.data(), text.data() + text.size(), read);
        ASSERT_EQ(parsed.ec, std::errc()) << text;
        ASSERT_EQ(parsed.ptr, text.data() + text.size()) << text;
        // Compared as bits because 0.0 == -0.0 would hide a lost sign.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(value)) << text;
        ++checked;
    }
    EXPECT_GT(checked, 19000);
}

} // namespace
} // namespace brinkel
