/*
 * Pure interface that addresses windows by label. State queries return a Result, which keeps a
 * failure distinct from a plain false, while the monitor lookups can answer with no monitor.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/shell/screen_geometry.hpp"
#include "support/result.hpp"

namespace brinkel::platform {

// Where the shell's windows are and which monitor holds a point, in physical pixels.
class WindowGeometry {
public:
    static constexpr std::string_view capability_name = "window geometry";

    virtual ~WindowGeometry() = default;

    virtual bool window_exists(std::string_view label) const = 0;
    virtual Result<bool> is_window_visible(std::string_view label) const = 0;
    virtual Result<bool> is_window_focused(std::string_view label) const = 0;
    virtual Result<double> window_scale_factor(std::string_view label) const = 0;
    virtual std::optional<MonitorArea> monitor_at(double x, double y) const = 0;
    virtual std::optional<MonitorArea> monitor_of_window(std::string_view label) const = 0;
    // Signed, since a monitor left of or above the origin has negative coordinates.
    // `to_screen_coordinate` yields this type, and `to_screen_size` the unsigned one used for
    // sizes.
    virtual Status set_window_position(std::string_view label, std::int32_t x, std::int32_t y) = 0;
    virtual Status set_window_size(std::string_view label, std::uint32_t width, std::uint32_t height) = 0;
};

} // namespace brinkel::platform
