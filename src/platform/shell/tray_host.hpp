#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace brinkel::platform {

// One entry of the tray's menu; an empty id is a separator.
struct TrayMenuEntry {
    std::string id;
    std::string label;
};

struct TrayIconSettings {
    std::string id;
    std::string title;
    std::string tooltip;
    std::vector<TrayMenuEntry> menu;
};

// Called on the loop thread. `activate` gets the point of the click in physical screen pixels.
struct TrayHandlers {
    std::function<void(std::string const& item_id)> menu_item;
    std::function<void(int x, int y)> activate;
};

// The desktop's notification area: one icon with a tooltip, a title, a menu and an overlay.
class TrayHost {
public:
    static constexpr std::string_view capability_name = "tray host";

    virtual ~TrayHost() = default;

    // Fails when the desktop offers no tray (no session bus, no host); then nothing is shown.
    virtual Status create_tray(TrayIconSettings settings, TrayHandlers handlers) = 0;
    virtual bool tray_exists() const = 0;
    virtual Status set_tray_title(std::string_view title) = 0;
    virtual Status set_tray_tooltip(std::string_view tooltip) = 0;
    virtual Status set_tray_menu_text(std::string_view item_id, std::string_view text) = 0;
    // A square RGBA picture drawn over the icon; empty removes it.
    virtual Status set_tray_overlay(std::span<std::uint8_t const> rgba, int side) = 0;
};

// The count beside the program's entry in the desktop's launcher or task bar.
class LauncherBadge {
public:
    static constexpr std::string_view capability_name = "launcher badge";

    virtual ~LauncherBadge() = default;
    // 0 hides the count.
    virtual Status set_launcher_count(std::uint32_t count) = 0;
};

// Keys that reach the program whichever window has the focus.
class GlobalHotKeys {
public:
    static constexpr std::string_view capability_name = "global hot keys";

    virtual ~GlobalHotKeys() = default;
    // `accelerator` in the toolkit's form, such as "<Ctrl><Shift>V"; `pressed` runs on the loop
    // thread at each press.
    virtual Status register_hotkey(std::string_view accelerator, std::function<void()> pressed) = 0;
};

} // namespace brinkel::platform
