#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace brinkel {

inline constexpr int badge_icon_side = 32;
inline constexpr std::size_t badge_icon_bytes = badge_icon_side * badge_icon_side * 4;

// Red, green, blue, alpha per pixel, rows from the top.
using BadgeBitmap = std::array<std::uint8_t, badge_icon_bytes>;

// 5 columns by 7 rows, row by row from the top-left cell.
using Glyph = std::array<bool, 35>;

// Seven rows of five '0'/'1' characters; a '1' sets the cell.
Glyph parse_glyph_rows(std::array<std::string_view, 7> const& rows);

// Paints each set cell as a scale-by-scale white block from (x, y); pixels past the bitmap's
// last column or row are left out.
void draw_glyph(BadgeBitmap& bitmap, Glyph const& glyph, int x, int y, int scale);

// The overlay: a blue disc in a white ring with the digit, or "9+" when `more_than_nine`.
BadgeBitmap render_badge_icon(bool more_than_nine, std::uint32_t count);

} // namespace brinkel
