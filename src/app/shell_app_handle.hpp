#pragma once

#include "application/usecase/app_handle.hpp"
#include "platform/shell/shell.hpp"
#include "platform/shell/window_theme.hpp"

namespace brinkel {

// The commands' view of the running application, over its desktop shell. Safe to call from
// any thread: window work is handed to the shell's loop.
class ShellAppHandle final : public AppHandle {
public:
    explicit ShellAppHandle(platform::Shell& shell) : shell_(shell) { }

    Status emit_to_all(std::string_view event_name, std::string json_text) override;
    Status set_theme(ThemePreference theme) override;

private:
    platform::Shell& shell_;
};

platform::ShellTheme shell_theme_of(ThemePreference theme);

} // namespace brinkel
