#pragma once

#include <cstdint>

#include "platform/shell/screen_geometry.hpp"

namespace brinkel::platform {

// The popover's rectangle beside the icon: centred on it, below it when it fits, else above,
// kept inside the work area.
ScreenRect place_tray_popover(ScreenRect const& icon, ScreenRect const& area, double scale);

// A coordinate for the window system: nearest, halves away from zero, saturating; not a
// number is 0.
std::int32_t to_screen_coordinate(double value);
// A size: saturating at 0 and the largest unsigned 32-bit value.
std::uint32_t to_screen_size(double value);

} // namespace brinkel::platform
