#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/shell/tray_popover_placement.hpp"

namespace brinkel::platform {
namespace {

TEST(TrayPopoverPlacement, Screens)
{
    struct Row {
        char const* name;
        ScreenRect icon;
        ScreenRect area;
        double scale;
        ScreenRect placed;
    };
    Row const rows[] = {
        // Below it would end at 1076 + 460 > 1040, so above: 1048 - 460 - 4 = 584, clamped to 580.
        {"bottom taskbar", {1700, 1048, 24, 24}, {0, 0, 1920, 1040}, 1.0, {1532, 580, 360, 460}},
        // x = 100 + 12 - 180 = -68, clamped to 0; y = 36, clamped to the area's top.
        {"top taskbar", {100, 8, 24, 24}, {0, 40, 1920, 1040}, 1.0, {0, 40, 360, 460}},
        // 540 wide; 690 is taller than the area, so 680, and y goes to the area's top.
        {"scale 1.5", {600, 700, 24, 24}, {0, 0, 1280, 680}, 1.5, {342, 0, 540, 680}},
        // The point of a click: the popover is centred on it and hangs below it.
        {"click point", {400, 30, 0, 0}, {0, 28, 1280, 996}, 1.0, {220, 34, 360, 460}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(place_tray_popover(row.icon, row.area, row.scale), row.placed);
    }
}

TEST(TrayPopoverPlacement, AnUnreadableScaleTakesTheArea)
{
    auto const placed = place_tray_popover({10, 10, 0, 0}, {0, 0, 800, 600}, std::nan(""));
    EXPECT_EQ(placed.width, 800);
    EXPECT_EQ(placed.height, 600);
}

TEST(TrayPopoverPlacement, ScreenNumbers)
{
    struct Row {
        double value;
        std::int32_t coordinate;
        std::uint32_t size;
    };
    Row const rows[] = {
        {2.5, 3, 2},
        {-2.5, -3, 0},
        {std::nan(""), 0, 0},
        {1e12, std::numeric_limits<std::int32_t>::max(), 4294967295u},
        {-1e12, std::numeric_limits<std::int32_t>::min(), 0},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::to_string(row.value));
        EXPECT_EQ(to_screen_coordinate(row.value), row.coordinate);
        EXPECT_EQ(to_screen_size(row.value), row.size);
    }
}

} // namespace
} // namespace brinkel::platform
