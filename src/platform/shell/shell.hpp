#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dispatcher.hpp"
#include "support/result.hpp"

namespace brinkel::platform {

inline constexpr std::string_view main_window_label = "main";
inline constexpr std::string_view tray_window_label = "tray-popover";

enum class WindowEventKind { focus, blur, close_requested };

struct WindowEvent {
    std::string window_label;
    WindowEventKind kind;
};

// What the window-event handler decides about a close request; ignored for other events.
enum class CloseAction { close, keep_open };

// `follow_system` clears any fixed theme so the windows follow the desktop.
enum class ShellTheme { follow_system, light, dark };

// What a second launch hands to the running instance.
struct SecondLaunch {
    std::string working_directory;
    std::vector<std::string> arguments;
};

// The program's side of the shell. Every callback runs on the loop thread.
struct ShellHandlers {
    // A call to one of the program's own commands (built-ins never get here); false when the
    // name is unknown, and the shell then rejects it with `command_not_found_text`.
    std::function<bool(IpcCall)> ipc;
    std::function<CloseAction(WindowEvent const&)> window_event;
    std::function<void(SecondLaunch const&)> second_launch;
};

// A desktop shell: windows with the embedded page, the IPC bridge and back-end events.
// Window operations are for the loop thread; `quit`, `emit`, `post` and
// `deliver_second_launch` may be called from any thread.
class Shell {
public:
    virtual ~Shell() = default;

    // Runs the event loop on the calling thread until `quit`; answers its exit code.
    virtual int run() = 0;
    virtual void quit(int exit_code) = 0;

    // Creates the window if it does not exist yet (only "main" and "tray-popover" are known).
    virtual Status create_window(std::string_view label) = 0;
    virtual Status show_window(std::string_view label) = 0;
    virtual Status hide_window(std::string_view label) = 0;
    virtual Status focus_window(std::string_view label) = 0;

    // Sends a back-end event (its payload as JSON text) to every window.
    virtual void emit(std::string_view event_name, std::string json_text) = 0;
    virtual void set_theme(ShellTheme theme) = 0;
    virtual void post(std::function<void()> task) = 0;

    // Hands a second launch to `ShellHandlers::second_launch` on the loop thread.
    virtual void deliver_second_launch(SecondLaunch launch) = 0;
};

} // namespace brinkel::platform
