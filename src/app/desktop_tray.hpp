#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "domain/preferences_store.hpp"
#include "platform/shell/screen_geometry.hpp"
#include "platform/shell/shell.hpp"

namespace brinkel {

inline constexpr std::string_view tray_icon_id = "brinkel-tray";
inline constexpr std::string_view tray_open_item_id = "brinkel-open-main";
inline constexpr std::string_view tray_quit_item_id = "brinkel-quit";

// What the tray's texts need: the preferences, for the language, and the last count shown,
// for a tooltip re-worded without a new count.
struct TrayPreferences {
    std::shared_ptr<PreferencesStore> preferences;
    std::atomic<std::uint32_t> last_count{0};
};

// Builds the tray icon with its menu and tooltip and hands its events to the handlers below.
// Fails with the shell's error when there is no tray to be had; `tray` is made either way.
Status setup_tray(platform::Shell& shell, std::shared_ptr<TrayPreferences> const& tray);

void on_tray_menu_event(platform::Shell& shell, std::string_view item_id);

// Hides the popover when it is shown; otherwise places it beside `icon` and shows it.
void toggle_tray_popover(platform::Shell& shell, platform::ScreenRect const& icon);

// The menu and the tooltip in the language now chosen; the title and the badge stay.
void refresh_tray(platform::Shell& shell, TrayPreferences const& tray);

// Hides "main" when it is shown and has the focus; otherwise brings it forward.
void toggle_main_window(platform::Shell& shell);

} // namespace brinkel
