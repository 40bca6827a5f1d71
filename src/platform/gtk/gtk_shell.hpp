#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/clipboard.hpp"
#include "platform/shell/gtk_shell_module.hpp"
#include "platform/shell/page_source.hpp"
#include "platform/shell/shell.hpp"
#include "platform/shell/tray_host.hpp"
#include "platform/shell/window_geometry.hpp"
#include "platform/shell/window_host.hpp"
#include "platform/shell/window_theme.hpp"

namespace brinkel::platform {

// The desktop shell: GTK windows, each with a web view showing brinkel://app pages, the IPC
// bridge as a user script and a script message handler, answers and events by evaluated script.
// Create it, run it and destroy it on the thread that runs GTK.
class StatusNotifierItem;

class GtkShell final : public Shell,
                       public WindowHost,
                       public WindowTheme,
                       public Clipboard,
                       public TrayHost,
                       public LauncherBadge,
                       public GlobalHotKeys,
                       public WindowGeometry {
public:
    // Fails when GTK cannot open a display. The page source must outlive the shell.
    static Result<std::unique_ptr<GtkShell>> create(PageSource const& pages, ShellHandlers handlers,
                                                    GtkShellOptions options = {});
    ~GtkShell() override;
    GtkShell(GtkShell const&) = delete;
    GtkShell& operator=(GtkShell const&) = delete;

    int run() override;
    void quit(int exit_code) override;
    void emit(std::string_view event_name, std::string json_text) override;
    void post(std::function<void()> task) override;
    void deliver_second_launch(SecondLaunch launch) override;

    // Real toplevels: showing one also brings it back from being minimised.
    Status create_window(std::string_view label) override;
    Status show_window(std::string_view label) override;
    Status hide_window(std::string_view label) override;
    Status focus_window(std::string_view label) override;

    // The toolkit's dark preference, which the web views follow.
    void set_theme(ShellTheme theme) override;

    // GTK's CLIPBOARD selection, set on the GTK thread; waits for it a short while.
    Status write_clipboard_text(std::string_view text) override;

    bool window_exists(std::string_view label) const override;
    bool window_visible(std::string_view label) const;

    // The notification area's item on the session bus, with the program's icon.
    Status create_tray(TrayIconSettings settings, TrayHandlers handlers) override;
    bool tray_exists() const override;
    Status set_tray_title(std::string_view title) override;
    Status set_tray_tooltip(std::string_view tooltip) override;
    Status set_tray_menu_text(std::string_view item_id, std::string_view text) override;
    Status set_tray_overlay(std::span<std::uint8_t const> rgba, int side) override;
    Status set_launcher_count(std::uint32_t count) override;
    // A key grab on the X11 root window; elsewhere it fails.
    Status register_hotkey(std::string_view accelerator, std::function<void()> pressed) override;

    // A popover hidden by losing the focus counts as shown for a moment, so that the click on
    // the tray icon that took the focus away toggles it off instead of showing it again.
    Result<bool> is_window_visible(std::string_view label) const override;
    Result<bool> is_window_focused(std::string_view label) const override;
    Result<double> window_scale_factor(std::string_view label) const override;
    std::optional<MonitorArea> monitor_at(double x, double y) const override;
    std::optional<MonitorArea> monitor_of_window(std::string_view label) const override;
    Status set_window_position(std::string_view label, std::int32_t x, std::int32_t y) override;
    Status set_window_size(std::string_view label, std::uint32_t width, std::uint32_t height) override;

private:
    struct Toolkit;
    struct Window;
    friend struct GtkShellSignals;
    // What a task queued from another thread finds of the shell: nothing once it is gone.
    struct Alive {
        GtkShell* shell;
    };

    GtkShell(PageSource const& pages, ShellHandlers handlers, GtkShellOptions options);

    Window* find_window(std::string_view label) const;
    void take_page_message(Window& window, std::uint64_t id, std::string_view body);
    void deliver_answer(std::string_view label, std::uint64_t generation, std::uint64_t id, IpcReply const& reply);
    CloseAction deliver_window_event(Window& window, WindowEventKind kind);
    void evaluate(Window& window, std::string const& script);
    void forget_window(Window& window);
    void later(std::function<void(GtkShell&)> task);

    PageSource const& pages_;
    ShellHandlers handlers_;
    GtkShellOptions options_;
    std::unique_ptr<Toolkit> toolkit_;
    std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
    std::shared_ptr<Alive> alive_;
    std::atomic<int> exit_code_{0};
    bool window_icons_set_ = false;
    std::unique_ptr<StatusNotifierItem> tray_;
    struct HotKey;
    std::vector<std::unique_ptr<HotKey>> hot_keys_;
};

// What start-up calls to get the desktop shell.
Result<std::unique_ptr<Shell>> make_gtk_shell(PageSource const& pages, ShellHandlers handlers,
                                              GtkShellOptions options = {});

} // namespace brinkel::platform
