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

// What a second launch hands to the running instance.
struct SecondLaunch {
    std::string working_directory;
    std::vector<std::string> arguments;
};

// The program's side of the shell. Every callback but `ipc_at_once` runs on the loop thread.
struct ShellHandlers {
    // A call to one of the program's own commands (built-ins never get here); false when the
    // name is unknown, and the shell then rejects it with `command_not_found_text`.
    std::function<bool(IpcCall)> ipc;
    // Asked first, on the thread that took the call, by a shell that takes calls off the loop:
    // answers a call that needs neither the loop nor the back end there and then, or leaves
    // it untouched (false) for `ipc`.
    std::function<bool(IpcCall&)> ipc_at_once;
    // Whether `ipc_at_once` takes a call of this name, for a shell that judges a call before
    // it has read it.
    std::function<bool(std::string_view command)> answers_at_once;
    std::function<CloseAction(WindowEvent const&)> window_event;
    std::function<void(SecondLaunch const&)> second_launch;
};

// A capability a shell offers, or INTERNAL naming it when this shell has none.
template <class Capability>
using Reached = Result<std::reference_wrapper<Capability>>;

AppError capability_not_available(std::string_view capability_name);

// A desktop shell: the event loop, the IPC bridge and back-end events. Everything else it can
// do (windows, their theme, ...) is a capability interface of its own with a
// `capability_name`; a shell offers one by deriving from it, and every other shell answers
// "not available" through `capability`. `quit`, `emit`, `post` and `deliver_second_launch`
// may be called from any thread; capabilities are for the loop thread unless they say so.
class Shell {
public:
    virtual ~Shell() = default;

    // Runs the event loop on the calling thread until `quit`; answers its exit code.
    virtual int run() = 0;
    // Takes requests from outside before the loop runs, where the shell can: what they ask of
    // the handlers waits for the loop. `run` does it too when it was not done.
    virtual void start_serving() { }
    virtual void quit(int exit_code) = 0;

    // Sends a back-end event (its payload as JSON text) to every window.
    virtual void emit(std::string_view event_name, std::string json_text) = 0;
    virtual void post(std::function<void()> task) = 0;

    // Hands a second launch to `ShellHandlers::second_launch` on the loop thread.
    virtual void deliver_second_launch(SecondLaunch launch) = 0;

    template <class Capability>
    Reached<Capability> capability()
    {
        // A cross-cast: the capability is a sibling base of the concrete shell.
        if (auto* offered = dynamic_cast<Capability*>(this))
            return std::ref(*offered);
        return std::unexpected(capability_not_available(Capability::capability_name));
    }
};

} // namespace brinkel::platform
