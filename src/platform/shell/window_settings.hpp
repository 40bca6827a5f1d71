#pragma once

#include <optional>
#include <string_view>

namespace brinkel::platform {

// How a window is built; sizes are logical pixels of the client area.
struct WindowSettings {
    std::string_view label;
    std::string_view url; // relative to the application origin
    std::string_view title;
    int width;
    int height;
    int min_width; // 0: no minimum beyond the content's
    int min_height;
    bool resizable;
    bool decorated;
    bool always_on_top;
    bool skip_taskbar;
    bool visible_when_created;
};

std::optional<WindowSettings> find_window_settings(std::string_view label);

} // namespace brinkel::platform
