/*
 * Searches a constant table in order and returns a copy of the row whose label matches, or no
 * value when none does.
 */
#include "platform/shell/window_spec.hpp"

#include "platform/shell/shell.hpp"

namespace brinkel::platform {

namespace {

// Rows are filled by position, so the member order of `WindowSpec` decides what each value means.
constexpr WindowSpec window_specs[] = {
    {main_window_label, "index.html", "Brinkel", 1100, 720, 720, 480, true, true, false, false, true},
    {tray_window_label, "index.html?view=tray", "Brinkel", 360, 460, 0, 0, false, false, true, true, false},
};

} // namespace

std::optional<WindowSpec> find_window_spec(std::string_view label)
{
    for (auto const& spec : window_specs) {
        if (spec.label == label)
            return spec;
    }
    return std::nullopt;
}

} // namespace brinkel::platform
