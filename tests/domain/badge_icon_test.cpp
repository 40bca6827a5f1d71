#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "domain/badge_icon.hpp"

namespace brinkel {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

constexpr Pixel blue{0x25, 0x63, 0xEB, 0xFF};
constexpr Pixel white{0xFF, 0xFF, 0xFF, 0xFF};
constexpr Pixel clear{0, 0, 0, 0};

Pixel pixel(BadgeBitmap const& bitmap, int column, int row)
{
    auto const at = static_cast<std::size_t>((row * badge_icon_side + column) * 4);
    return {bitmap[at], bitmap[at + 1], bitmap[at + 2], bitmap[at + 3]};
}

std::size_t count_of(BadgeBitmap const& bitmap, Pixel colour)
{
    std::size_t count = 0;
    for (int row = 0; row < badge_icon_side; ++row)
        for (int column = 0; column < badge_icon_side; ++column)
            count += pixel(bitmap, column, row) == colour ? 1 : 0;
    return count;
}

// Count 0 draws no figure, so it shows the disc and ring alone.
TEST(BadgeIcon, DiscProbes)
{
    auto const bitmap = render_badge_icon(false, 0);
    ASSERT_EQ(bitmap.size(), 4096u);
    struct Probe {
        int column;
        int row;
        Pixel expected;
    };
    Probe const probes[] = {
        {15, 15, blue}, {15, 2, blue}, {15, 1, white}, {15, 0, white}, {0, 0, clear}, {31, 15, clear}, {15, 31, clear},
    };
    for (auto const& probe : probes) {
        SCOPED_TRACE(std::to_string(probe.column) + "," + std::to_string(probe.row));
        EXPECT_EQ(pixel(bitmap, probe.column, probe.row), probe.expected);
    }
}

TEST(BadgeIcon, FiguresByCount)
{
    auto const disc = render_badge_icon(false, 0);
    std::size_t const disc_white = count_of(disc, white);
    struct Row {
        bool more_than_nine;
        std::uint32_t count;
        std::size_t figure_pixels; // white pixels added over the disc
        int column;                // one probe inside the figure
        int row;
    };
    // "1" has 10 set cells at scale 3; "8" has 17, "9" 16 and "+" 9, the last two at scale 2.
    Row const rows[] = {
        {false, 1, 10 * 9, 8 + 2 * 3, 5},     // the stem of 1, top row
        {false, 8, 17 * 9, 8 + 1 * 3, 5},     // 8's top bar
        {true, 10, (16 + 9) * 4, 17 + 2 * 2, 9 + 1 * 2}, // the plus's stem
        {true, 250, (16 + 9) * 4, 5 + 1 * 2, 9},
        {false, 12, 0, 15, 15}, // a count past 9 without the flag draws nothing
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::to_string(row.count));
        auto const bitmap = render_badge_icon(row.more_than_nine, row.count);
        EXPECT_EQ(count_of(bitmap, white) - disc_white, row.figure_pixels);
        if (row.figure_pixels > 0) {
            EXPECT_EQ(pixel(bitmap, row.column, row.row), white);
        }
        EXPECT_EQ(pixel(bitmap, 0, 0), clear);
    }
}

TEST(BadgeIcon, GlyphRowsAndClipping)
{
    auto const glyph = parse_glyph_rows({"10000", "00000", "00000", "00000", "00000", "00000", "00001"});
    EXPECT_TRUE(glyph[0]);
    EXPECT_TRUE(glyph[34]);
    EXPECT_EQ(std::count(glyph.begin(), glyph.end(), true), 2);

    // Drawn near the edge at scale 3, the bottom-right cell falls outside and is skipped.
    BadgeBitmap bitmap{};
    draw_glyph(bitmap, glyph, 28, 10, 3);
    EXPECT_EQ(count_of(bitmap, white), 9u);
    EXPECT_EQ(pixel(bitmap, 28, 10), white);
    EXPECT_EQ(pixel(bitmap, 30, 12), white);
}

} // namespace
} // namespace brinkel
