/*
 * Connects the tray icon, its menu and the popover window to the shell. setup_tray installs
 * callbacks that lead to on_tray_menu_event and toggle_tray_popover; refresh_tray later re-words
 * the same menu items and the tooltip, using the count kept in TrayPreferences. Each function asks
 * the shell for the capabilities it needs at the time of the call, so no host or geometry object
 * is stored here. After setup, failures are at most logged, since the callbacks have no caller to
 * report to.
 */
#include "app/desktop_tray.hpp"

#include <string>

#include "app/tray_texts.hpp"
#include "app/window_events.hpp"
#include "platform/shell/tray_host.hpp"
#include "platform/shell/tray_popover_placement.hpp"
#include "platform/shell/window_geometry.hpp"
#include "platform/shell/window_host.hpp"
#include "support/diagnostics.hpp"

namespace brinkel {

namespace {

using localization::BackendTextKey;
using platform::tray_window_label;

constexpr std::string_view tray_target = "brinkel_lib::tray";

void warn_popover(AppError const& error)
{
    diag_warn(tray_target, "트레이 팝오버 토글 실패", {{"error", app_error_message(error)}});
}

// Places the popover over the monitor under the icon's centre, else its own monitor.
void place_popover(platform::WindowGeometry& geometry, platform::ScreenRect const& icon)
{
    // The centre decides which monitor counts when an icon spans two: x 100 and width 24 ask for
    // the monitor at 112. A click given as a zero-sized rectangle asks for the click point itself.
    auto monitor = geometry.monitor_at(icon.x + icon.width / 2, icon.y + icon.height / 2);
    if (!monitor)
        monitor = geometry.monitor_of_window(tray_window_label);
    // With no monitor known the popover keeps its position and size, and the caller still shows
    // it.
    if (!monitor)
        return;
    auto const placed = platform::place_tray_popover(icon, monitor->work_area, monitor->scale_factor);
    auto const x = platform::to_screen_coordinate(placed.x);
    auto const y = platform::to_screen_coordinate(placed.y);
    // Moved again after the resize: some window systems shift a window they resize.
    (void)geometry.set_window_position(tray_window_label, x, y);
    (void)geometry.set_window_size(tray_window_label, platform::to_screen_size(placed.width),
                                   platform::to_screen_size(placed.height));
    (void)geometry.set_window_position(tray_window_label, x, y);
}

} // namespace

Status setup_tray(platform::Shell& shell, std::shared_ptr<TrayPreferences> const& tray)
{
    platform::TrayHost& host = TRY(shell.capability<platform::TrayHost>());
    PreferencesStore const& preferences = *tray->preferences;
    platform::TrayIconSettings settings;
    settings.id = std::string(tray_icon_id);
    // No count has been shown yet, which matches the initial 0 of last_count.
    settings.tooltip = tray_tooltip_text(preferences, 0);
    // The item ids tie three places together: on_tray_menu_event compares against them and
    // refresh_tray finds the items by them.
    settings.menu = {
        {std::string(tray_open_item_id), tray_text(preferences, BackendTextKey::tray_open)},
        {"", ""},
        {std::string(tray_quit_item_id), tray_text(preferences, BackendTextKey::tray_quit)},
    };
    platform::TrayHandlers handlers;
    // Both handlers hold the shell by reference, so it must outlive the tray's callbacks. They do
    // not hold `tray`.
    handlers.menu_item = [&shell](std::string const& item_id) { on_tray_menu_event(shell, item_id); };
    // The notification area reports only the point of the click, so the icon is that point.
    handlers.activate = [&shell](int x, int y) { toggle_tray_popover(shell, {double(x), double(y), 0, 0}); };
    return host.create_tray(std::move(settings), std::move(handlers));
}

void on_tray_menu_event(platform::Shell& shell, std::string_view item_id)
{
    if (item_id == tray_quit_item_id)
        shell.quit(0);
    else if (item_id == tray_open_item_id)
        show_main_window(shell);
}

// Order matters: the window must exist before it can be placed, and it is placed before it is
// shown so that it does not appear at its old position first. Both capabilities are needed; if
// both are missing, only the window host's error is logged.
void toggle_tray_popover(platform::Shell& shell, platform::ScreenRect const& icon)
{
    auto windows = shell.capability<platform::WindowHost>();
    auto geometry = shell.capability<platform::WindowGeometry>();
    if (!windows || !geometry)
        return warn_popover(!windows ? windows.error() : geometry.error());
    if (!geometry->get().window_exists(tray_window_label)) {
        if (auto built = windows->get().create_window(tray_window_label); !built)
            return warn_popover(built.error());
    }
    // An unknown visibility counts as hidden, so a failed query leads to showing the popover and
    // not to a click without effect.
    if (geometry->get().is_window_visible(tray_window_label).value_or(false)) {
        if (auto hidden = windows->get().hide_window(tray_window_label); !hidden)
            warn_popover(hidden.error());
        return;
    }
    place_popover(geometry->get(), icon);
    auto shown = windows->get().show_window(tray_window_label);
    // Focus is asked for only after a successful show; `shown` then carries the error of whichever
    // step failed to the one warning below.
    if (shown)
        shown = windows->get().focus_window(tray_window_label);
    if (!shown)
        warn_popover(shown.error());
}

void refresh_tray(platform::Shell& shell, TrayPreferences const& tray)
{
    auto host = shell.capability<platform::TrayHost>();
    if (!host)
        return;
    PreferencesStore const& preferences = *tray.preferences;
    (void)host->get().set_tray_menu_text(tray_open_item_id, tray_text(preferences, BackendTextKey::tray_open));
    (void)host->get().set_tray_menu_text(tray_quit_item_id, tray_text(preferences, BackendTextKey::tray_quit));
    // The last count goes in again, so a language change alone does not set the number in the
    // tooltip back to 0.
    if (host->get().tray_exists())
        (void)host->get().set_tray_tooltip(tray_tooltip_text(preferences, tray.last_count.load()));
}

void toggle_main_window(platform::Shell& shell)
{
    auto windows = shell.capability<platform::WindowHost>();
    auto geometry = shell.capability<platform::WindowGeometry>();
    if (!windows || !geometry || !geometry->get().window_exists(platform::main_window_label))
        return;
    bool const visible = geometry->get().is_window_visible(platform::main_window_label).value_or(false);
    // A window that is visible but lies behind others is not focused, so it is brought forward and
    // not hidden. A failed query counts as false and also ends in showing the window.
    bool const focused = visible && geometry->get().is_window_focused(platform::main_window_label).value_or(false);
    if (visible && focused) {
        (void)windows->get().hide_window(platform::main_window_label);
        return;
    }
    show_main_window(shell);
}

} // namespace brinkel
