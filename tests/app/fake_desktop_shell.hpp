/*
 * Stands in for the desktop in tests by implementing the shell's window, tray, launcher and hot
 * key interfaces in one object. Requests change plain public fields, which a test may also set
 * beforehand or read afterwards. Window operations and emitted events also go into one ordered
 * log, so a test can compare their exact sequence. Handlers passed in for the tray and hot keys
 * are kept, and a test calls them to play the user.
 */
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/shell/shell.hpp"
#include "platform/shell/tray_host.hpp"
#include "platform/shell/window_geometry.hpp"
#include "platform/shell/window_host.hpp"

namespace brinkel {

// A desktop that only writes down what it was asked: windows with a visible and a focused
// flag, one monitor, a tray and a launcher. Posted tasks run at once.
class FakeDesktopShell final : public platform::Shell,
                               public platform::WindowHost,
                               public platform::WindowGeometry,
                               public platform::TrayHost,
                               public platform::LauncherBadge,
                               public platform::GlobalHotKeys {
public:
    struct WindowState {
        bool visible = false;
        bool focused = false;
    };

    // Returns at once instead of looping, with the code of an earlier quit() or -1 if there was
    // none.
    int run() override { return exit_code.value_or(-1); }
    void quit(int code) override { exit_code = code; }
    void emit(std::string_view event_name, std::string json_text) override
    {
        calls.push_back(fmt::format("emit {} {}", event_name, json_text));
    }
    // The task finishes before post() returns, on the caller's thread, so whatever the caller
    // holds is still held while it runs.
    void post(std::function<void()> task) override { task(); }
    void deliver_second_launch(platform::SecondLaunch) override { }

    Status create_window(std::string_view label) override
    {
        calls.push_back(fmt::format("create {}", label));
        // A new window starts hidden and without focus. Creating an existing label again keeps its
        // flags, though the call is still logged.
        windows.try_emplace(std::string(label));
        return {};
    }
    Status show_window(std::string_view label) override { return set(label, "show", [](WindowState& w) { w.visible = true; }); }
    Status hide_window(std::string_view label) override
    {
        // Hiding takes the focus away too; otherwise a hidden window would still answer that it is
        // focused.
        return set(label, "hide", [](WindowState& w) { w.visible = w.focused = false; });
    }
    // Focusing does not make a window visible: code that forgets to show it first is found out by
    // the visible flag.
    Status focus_window(std::string_view label) override { return set(label, "focus", [](WindowState& w) { w.focused = true; }); }

    bool window_exists(std::string_view label) const override { return windows.contains(std::string(label)); }
    // An unknown label answers false rather than an error, unlike show, hide and focus, which fail
    // for it.
    Result<bool> is_window_visible(std::string_view label) const override { return state(label).visible; }
    Result<bool> is_window_focused(std::string_view label) const override { return state(label).focused; }
    Result<double> window_scale_factor(std::string_view) const override { return 1.0; }
    std::optional<platform::MonitorArea> monitor_at(double x, double y) const override
    {
        // The right and bottom edges are outside: x 1919 is on the monitor, 1920 is not.
        if (x < 0 || y < 0 || x >= 1920 || y >= 1080)
            return std::nullopt;
        // The work area is 40 pixels shorter than the monitor, leaving room for a panel at the
        // bottom. A click at y 1060 thus finds this monitor while lying below its work area.
        return platform::MonitorArea{{0, 0, 1920, 1040}, 1.0};
    }
    std::optional<platform::MonitorArea> monitor_of_window(std::string_view) const override { return std::nullopt; }
    Status set_window_position(std::string_view label, std::int32_t x, std::int32_t y) override
    {
        // Positions and sizes live only in the log; no window has to exist for them.
        calls.push_back(fmt::format("move {} {} {}", label, x, y));
        return {};
    }
    Status set_window_size(std::string_view label, std::uint32_t width, std::uint32_t height) override
    {
        calls.push_back(fmt::format("size {} {} {}", label, width, height));
        return {};
    }

    Status create_tray(platform::TrayIconSettings settings, platform::TrayHandlers handlers) override
    {
        // Refusing leaves tray empty, so tray_exists() goes on answering false.
        if (refuse_tray)
            return std::unexpected(AppError::internal("no tray host"));
        tray = std::move(settings);
        tray_handlers = std::move(handlers);
        return {};
    }
    bool tray_exists() const override { return tray.has_value(); }
    Status set_tray_title(std::string_view title) override
    {
        // Needs a created tray, as do the tooltip and menu text setters: they write into the
        // optional without testing it.
        tray->title = std::string(title);
        return {};
    }
    Status set_tray_tooltip(std::string_view tooltip) override
    {
        tray->tooltip = std::string(tooltip);
        return {};
    }
    Status set_tray_menu_text(std::string_view item_id, std::string_view text) override
    {
        // An id that matches no entry changes nothing and still succeeds.
        for (auto& entry : tray->menu)
            if (entry.id == item_id)
                entry.label = std::string(text);
        return {};
    }
    Status set_tray_overlay(std::span<std::uint8_t const> rgba, int side) override
    {
        // Records 0 for an empty image, which keeps a removed overlay apart from -1, one that was
        // not set.
        overlay_side = rgba.empty() ? 0 : side;
        return {};
    }
    Status set_launcher_count(std::uint32_t count) override
    {
        // The whole history is kept, so a test can tell a repeated count from no call.
        launcher_counts.push_back(count);
        return {};
    }
    Status register_hotkey(std::string_view accelerator, std::function<void()> pressed) override
    {
        // A second registration of the same accelerator keeps the first handler, since emplace
        // does not replace.
        hot_keys.emplace(std::string(accelerator), std::move(pressed));
        return {};
    }

    std::vector<std::string> calls;
    // The transparent comparison lets find() take a string_view without building a string.
    std::map<std::string, WindowState, std::less<>> windows;
    std::optional<int> exit_code;
    std::optional<platform::TrayIconSettings> tray;
    platform::TrayHandlers tray_handlers;
    bool refuse_tray = false;
    int overlay_side = -1; // -1: never set
    std::vector<std::uint32_t> launcher_counts;
    std::map<std::string, std::function<void()>> hot_keys;

private:
    WindowState state(std::string_view label) const
    {
        auto found = windows.find(label);
        return found == windows.end() ? WindowState{} : found->second;
    }
    template <class Change>
    Status set(std::string_view label, std::string_view what, Change change)
    {
        // Logged before the lookup, so an attempt on a missing window shows in the log as well.
        calls.push_back(fmt::format("{} {}", what, label));
        auto found = windows.find(label);
        if (found == windows.end())
            return std::unexpected(AppError::internal("no such window"));
        change(found->second);
        return {};
    }
};

} // namespace brinkel
