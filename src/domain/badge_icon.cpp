/*
 * Draws the badge overlay pixel by pixel into an RGBA bitmap, without a graphics library.
 * render_badge_icon paints the disc and its ring first, then lays the white glyphs over them;
 * digits are parsed from text rows on each call, while the plus is stored as a ready glyph.
 */
#include "domain/badge_icon.hpp"

namespace brinkel {

namespace {

using Rows = std::array<std::string_view, 7>;

// The digits 1 to 9.
constexpr std::array<Rows, 9> digit_rows{{
    {"00100", "01100", "00100", "00100", "00100", "00100", "01110"},
    {"01110", "10001", "00001", "00010", "00100", "01000", "11111"},
    {"11110", "00001", "00001", "01110", "00001", "00001", "11110"},
    {"00010", "00110", "01010", "10010", "11111", "00010", "00010"},
    {"11111", "10000", "10000", "11110", "00001", "00001", "11110"},
    {"01110", "10000", "10000", "11110", "10001", "10001", "01110"},
    {"11111", "00001", "00010", "00100", "01000", "01000", "01000"},
    {"01110", "10001", "10001", "01110", "10001", "10001", "01110"},
    {"01110", "10001", "10001", "01111", "00001", "00001", "01110"},
}};

constexpr Glyph plus_glyph{
    false, false, false, false, false, //
    false, false, true,  false, false, //
    false, false, true,  false, false, //
    true,  true,  true,  true,  true,  //
    false, false, true,  false, false, //
    false, false, true,  false, false, //
    false, false, false, false, false, //
};

// Does no range check, so x and y must both lie in 0 to 31. Pixel (1, 1) starts at byte (1 * 32 +
// 1) * 4 = 132.
void paint(BadgeBitmap& bitmap, int x, int y, std::array<std::uint8_t, 4> rgba)
{
    auto const at = static_cast<std::size_t>((y * badge_icon_side + x) * 4);
    for (std::size_t channel = 0; channel < 4; ++channel)
        bitmap[at + channel] = rgba[channel];
}

constexpr std::array<std::uint8_t, 4> disc_blue{0x25, 0x63, 0xEB, 0xFF};
constexpr std::array<std::uint8_t, 4> white{0xFF, 0xFF, 0xFF, 0xFF};

} // namespace

// Cells missing from a short row stay clear, and characters past the fifth are ignored.
Glyph parse_glyph_rows(Rows const& rows)
{
    Glyph glyph{};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < 5 && column < rows[row].size(); ++column)
            glyph[row * 5 + column] = rows[row][column] == '1';
    }
    return glyph;
}

void draw_glyph(BadgeBitmap& bitmap, Glyph const& glyph, int x, int y, int scale)
{
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 5; ++column) {
            if (!glyph[static_cast<std::size_t>(row * 5 + column)])
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    int const px = x + column * scale + dx;
                    int const py = y + row * scale + dy;
                    // Clips on all four sides, so a glyph may start at a negative position;
                    // without the test, paint would write to a wrong place.
                    if (px >= 0 && py >= 0 && px < badge_icon_side && py < badge_icon_side)
                        paint(bitmap, px, py, white);
                }
            }
        }
    }
}

BadgeBitmap render_badge_icon(bool more_than_nine, std::uint32_t count)
{
    BadgeBitmap bitmap{};
    // The centre is pixel (15, 15), so the last column and row stay clear.
    for (int y = 0; y < badge_icon_side; ++y) {
        for (int x = 0; x < badge_icon_side; ++x) {
            // Squared distance avoids a square root. Along the middle row, 13 pixels out gives 169
            // and is blue, 14 and 15 give 196 and 225 and are white, and 16 gives 256 and stays
            // transparent.
            int const distance = (y - 15) * (y - 15) + (x - 15) * (x - 15);
            if (distance < 170)
                paint(bitmap, x, y, disc_blue);
            else if (distance < 226)
                paint(bitmap, x, y, white);
        }
    }
    if (more_than_nine) {
        // At scale 2 each glyph is 10 pixels wide: the nine covers columns 5 to 14 and the plus 17
        // to 26, which leaves a gap of two.
        draw_glyph(bitmap, parse_glyph_rows(digit_rows[8]), 5, 9, 2);
        draw_glyph(bitmap, plus_glyph, 17, 9, 2);
    } else if (count >= 1 && count <= 9) {
        // At scale 3 the digit is 15 by 21 pixels and centred on (15, 15). Any other count leaves
        // the plain disc.
        draw_glyph(bitmap, parse_glyph_rows(digit_rows[count - 1]), 8, 5, 3);
    }
    return bitmap;
}

} // namespace brinkel
