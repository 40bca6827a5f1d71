/*
 * Sizes the popover to the scaled work area, positions it by the icon and clamps it, then offers
 * conversions to integers that avoid out-of-range casts, which are undefined in C++.
 */
#include "platform/shell/tray_popover_placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brinkel::platform {

namespace {

constexpr double popover_width = 360;
constexpr double popover_height = 460;
constexpr double popover_gap = 4;

double fitted_side(double wanted, double available)
{
    // A wanted side that is not a number takes the whole available side. The result is floored but
    // never below 1.
    double const side = std::isnan(wanted) ? available : std::min(wanted, available);
    return std::floor(std::max(1.0, side));
}

double clamped(double value, double low, double length, double side)
{
    // If the side exceeds the length, the upper bound is raised to `low`, because `std::clamp`
    // requires ordered bounds.
    return std::clamp(value, low, std::max(low, low + length - side));
}

} // namespace

ScreenRect place_tray_popover(ScreenRect const& icon, ScreenRect const& area, double scale)
{
    double const width = fitted_side(popover_width * scale, area.width);
    double const height = fitted_side(popover_height * scale, area.height);
    double const x = icon.x + icon.width * 0.5 - width * 0.5;
    double const gap = popover_gap * scale;
    double const below = icon.y + icon.height + gap;
    // At scale 1 in an area from 0 to 1080, an icon at y 1050 with height 30 gives 1084 below,
    // which does not fit, so y becomes 1050 - 460 - 4 = 586.
    double const y = below + height <= area.y + area.height ? below : icon.y - height - gap;
    return {clamped(x, area.x, area.width, width), clamped(y, area.y, area.height, height), width, height};
}

std::int32_t to_screen_coordinate(double value)
{
    if (std::isnan(value))
        return 0;
    double const rounded = std::round(value);
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

std::uint32_t to_screen_size(double value)
{
    if (std::isnan(value) || value <= 0)
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    // The fraction is cut off, not rounded: 449.9 becomes 449.
    return static_cast<std::uint32_t>(value);
}

} // namespace brinkel::platform
