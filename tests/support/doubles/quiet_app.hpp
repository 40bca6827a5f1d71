#pragma once

#include <string>
#include <string_view>

#include "application/usecase/app_handle.hpp"

namespace brinkel::testing {

// An application that does nothing and succeeds; a test overrides only what it watches.
struct QuietApp : AppHandle {
    Status emit_to_all(std::string_view, std::string) override { return {}; }
    Status set_theme(ThemePreference) override { return {}; }
    Status open_url(std::string_view) override { return {}; }
    Status write_clipboard_text(std::string_view) override { return {}; }
    void raise_main_window_from_tray() override { }
    void quit_app() override { }
    void restart_program() override { }
};

} // namespace brinkel::testing
