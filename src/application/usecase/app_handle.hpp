#pragma once

#include <string>
#include <string_view>

#include "domain/preference_enums.hpp"
#include "support/result.hpp"

namespace brinkel {

// What commands may ask of the running application: events to every window, the windows'
// theme, the browser, the clipboard, the main window, the end of the program and a restart.
// The program implements it over its desktop shell.
class AppHandle {
public:
    virtual ~AppHandle() = default;

    // Sends the event with its payload (JSON text) to every open window.
    virtual Status emit_to_all(std::string_view event_name, std::string json_text) = 0;
    // `system` clears any fixed theme so that the windows follow the desktop.
    virtual Status set_theme(ThemePreference theme) = 0;
    // The system's default handler for a web address.
    virtual Status open_url(std::string_view url) = 0;
    // Plain text on the desktop's clipboard; fails naming the cause where there is none.
    virtual Status write_clipboard_text(std::string_view text) = 0;

    // The tray's window operations, run on the shell's loop: hides the tray popover and brings
    // the main window forward (unminimised, shown, focused).
    virtual void raise_main_window_from_tray() = 0;
    // Ends the program with exit code 0 once the current loop turn is done.
    virtual void quit_app() = 0;
    // Ends the event loop and then starts the program file afresh in this process, so that a
    // program replaced on disk runs in place of this one; callable from any thread.
    virtual void restart_program() = 0;
};

} // namespace brinkel
