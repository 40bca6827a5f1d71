#pragma once

namespace brinkel::platform {

// A rectangle of the screen in physical pixels.
struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(ScreenRect const&) const = default;
};

// A monitor's work area (the part no panel covers) and its scale factor.
struct MonitorArea {
    ScreenRect work_area;
    double scale_factor = 1.0;
};

} // namespace brinkel::platform
