#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/shell/shell.hpp"
#include "polling/polling_state.hpp"

namespace brinkel {

// The poll loop's scheduler, or null while build watching has not started: focus changes
// before then are dropped.
using FocusFlagLookup = std::function<PollScheduler*()>;

// Null while build watching is not managed yet.
PollScheduler* focus_flag_of(PollingState const* polling);

// Closing "main" (exactly that label) only hides it, so the program goes on in the tray; every
// other window closes. A focus change of any window is recorded in the scheduler's focus
// flag, which wakes the sleeping poll loop to re-plan its wait.
platform::CloseAction on_main_window_event(platform::WindowEvent const& event, platform::Shell& shell,
                                           FocusFlagLookup const& focus_flag);

// A later launch of the program brings the main window forward; its arguments and
// working directory are not used.
void on_second_instance(platform::Shell& shell, platform::SecondLaunch const& launch);

// Shows and focuses "main", each step's failure ignored; nothing when it does not exist or
// the shell has no window host.
void show_main_window(platform::Shell& shell);

} // namespace brinkel
