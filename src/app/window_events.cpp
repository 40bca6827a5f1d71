#include "app/window_events.hpp"

#include "platform/shell/window_host.hpp"

namespace brinkel {

using platform::CloseAction;
using platform::WindowEventKind;

CloseAction on_main_window_event(platform::WindowEvent const& event, platform::Shell& shell,
                                 FocusFlagLookup const& focus_flag)
{
    switch (event.kind) {
    case WindowEventKind::close_requested:
        if (event.window_label != platform::main_window_label)
            return CloseAction::close;
        // A failed hide leaves the window shown, which is still better than closing it.
        if (auto windows = shell.capability<platform::WindowHost>())
            (void)windows->get().hide_window(event.window_label);
        return CloseAction::keep_open;
    case WindowEventKind::focus:
    case WindowEventKind::blur:
        // The last focus event of any window counts, not the main window's own focus.
        if (PollScheduler* scheduler = focus_flag ? focus_flag() : nullptr)
            record_window_focus(*scheduler, event.kind == WindowEventKind::focus);
        return CloseAction::close;
    }
    return CloseAction::close;
}

PollScheduler* focus_flag_of(PollingState const* polling)
{
    if (polling == nullptr || !polling->scheduler)
        return nullptr;
    return polling->scheduler.get();
}

void on_second_instance(platform::Shell& shell, platform::SecondLaunch const&) { show_main_window(shell); }

void show_main_window(platform::Shell& shell)
{
    auto windows = shell.capability<platform::WindowHost>();
    if (!windows)
        return;
    // Showing also brings a minimised window back on the shells we have.
    (void)windows->get().show_window(platform::main_window_label);
    (void)windows->get().focus_window(platform::main_window_label);
}

} // namespace brinkel
