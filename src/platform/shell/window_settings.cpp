/*
 * Looks a label up in a constant table and returns a copy of its row, or no value for an unlisted
 * label.
 */
#include "platform/shell/window_settings.hpp"

#include "platform/shell/shell.hpp"

namespace brinkel::platform {

namespace {

// Filled by position: reordering struct members of equal type would still compile but change the
// windows.
constexpr WindowSettings window_settings_table[] = {
    {main_window_label, "index.html", "Brinkel", 1100, 720, 720, 480, true, true, false, false, true},
    {tray_window_label, "index.html?view=tray", "Brinkel", 360, 460, 0, 0, false, false, true, true, false},
};

} // namespace

std::optional<WindowSettings> find_window_settings(std::string_view label)
{
    for (auto const& entry : window_settings_table) {
        if (entry.label == label)
            return entry;
    }
    return std::nullopt;
}

} // namespace brinkel::platform
