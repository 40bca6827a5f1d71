#include "app/shell_app_handle.hpp"

#include <utility>

#include "platform/shell/clipboard.hpp"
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
        break;
    }
    return platform::ShellTheme::follow_system;
}

Status ShellAppHandle::emit_to_all(std::string_view event_name, std::string json_text)
{
    shell_.emit(event_name, std::move(json_text));
    return {};
}

void ShellAppHandle::restart_program()
{
    restart_requested_.store(true);
    shell_.quit(0);
}

Status ShellAppHandle::set_theme(ThemePreference theme)
{
    // Without a window theme the page applies the setting by itself.
    auto windows = shell_.capability<platform::WindowTheme>();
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
