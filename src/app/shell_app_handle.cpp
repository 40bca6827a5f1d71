/*
 * Carries the back end's requests to the desktop shell. Listener calls, raising the window and
 * theme changes are posted to the shell's loop, while events, quitting, links and clipboard text
 * are passed on directly. Posted tasks refer to the shell or its parts, so these must outlive
 * them.
 */
#include "app/shell_app_handle.hpp"

#include <utility>

#include "app/window_events.hpp"
#include "platform/shell/clipboard.hpp"
#include "platform/shell/window_host.hpp"
#include "platform/shell/window_theme.hpp"

namespace brinkel {

platform::ShellTheme shell_theme_of(ThemePreference theme)
{
    switch (theme) {
    case ThemePreference::light:
        return platform::ShellTheme::light;
    case ThemePreference::dark:
        return platform::ShellTheme::dark;
    case ThemePreference::system:
        // Leaves the switch for the return below, which also catches a value outside the
        // enumeration.
        break;
    }
    return platform::ShellTheme::follow_system;
}

Status ShellAppHandle::emit_to_all(std::string_view event_name, std::string json_text)
{
    shell_.emit(event_name, std::move(json_text));
    // Matching listeners are copied under the lock and posted after it is released, so `post`
    // never runs with the lock held and a concurrent `listen` can grow the vector without harm.
    std::vector<std::function<void()>> called;
    {
        std::scoped_lock lock(listeners_lock_);
        for (auto const& listener : listeners_)
            if (listener.event_name == event_name)
                called.push_back(listener.call);
    }
    for (auto& call : called)
        shell_.post(std::move(call));
    return {};
}

void ShellAppHandle::listen(std::string_view event_name, std::function<void()> listener)
{
    std::scoped_lock lock(listeners_lock_);
    listeners_.push_back({std::string(event_name), std::move(listener)});
}

void ShellAppHandle::raise_main_window_from_tray()
{
    // The task captures the shell, not this handle. Without a window host only the hiding is
    // skipped.
    shell_.post([&shell = shell_] {
        if (auto windows = shell.capability<platform::WindowHost>())
            (void)windows->get().hide_window(platform::tray_window_label);
        show_main_window(shell);
    });
}

void ShellAppHandle::quit_app() { shell_.quit(0); }

void ShellAppHandle::restart_program()
{
    // Set before quitting, because `run` reads the flag as soon as the loop has ended.
    restart_requested_.store(true);
    shell_.quit(0);
}

Status ShellAppHandle::set_theme(ThemePreference theme)
{
    // Without a window theme the page applies the setting by itself.
    auto windows = shell_.capability<platform::WindowTheme>();
    // The theme is converted before posting, and success means the change was queued, not that it
    // was applied.
    if (windows)
        shell_.post([&windows = windows->get(), chosen = shell_theme_of(theme)] { windows.set_theme(chosen); });
    return {};
}

Status ShellAppHandle::open_url(std::string_view url)
{
    if (!opener_)
        return std::unexpected(AppError::internal("no browser opener"));
    return opener_->open_url(url);
}

Status ShellAppHandle::write_clipboard_text(std::string_view text)
{
    // The loopback shell has none: its page copies with the browser's clipboard.
    auto clipboard = TRY(shell_.capability<platform::Clipboard>());
    return clipboard.get().write_clipboard_text(text);
}

} // namespace brinkel
