#include "app/shell_app_handle.hpp"

#include <utility>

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

Status ShellAppHandle::set_theme(ThemePreference theme)
{
    // Without a window theme the page applies the setting by itself.
    auto windows = shell_.capability<platform::WindowTheme>();
    if (windows)
        shell_.post([&windows = windows->get(), chosen = shell_theme_of(theme)] { windows.set_theme(chosen); });
    return {};
}

} // namespace brinkel
