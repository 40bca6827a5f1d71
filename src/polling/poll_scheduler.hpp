#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "support/wake_signal.hpp"

namespace brinkel {

// What one poll cycle lists; an absent branch lists every branch.
struct SchedulerTarget {
    std::string org;
    std::string project;
    std::optional<std::string> branch;

    bool operator==(SchedulerTarget const&) const = default;
};

// The poll loop's shared steering state. Every change goes through the functions below,
// which wake the sleeping loop so that it re-plans its wait at once.
struct PollScheduler {
    std::shared_mutex target_mutex;
    std::optional<SchedulerTarget> target; // guarded by target_mutex; none: nothing is polled
    // Seconds between cycles; 0 leaves the choice to the loop.
    std::atomic<std::uint64_t> interval_override_secs{0};
    // 1 while a window of the program has focus. Until the first focus event the program
    // counts as focused.
    std::atomic<std::uint8_t> focus_flag{1};
    WakeSignal wake;
};

// No target, the stored interval (none gives 0, taken without a range check), focused.
std::shared_ptr<PollScheduler> new_poll_scheduler(std::optional<std::uint64_t> stored_interval_secs);

// A new target is listed at once, not after the current sleep.
void update_scheduler_targets(PollScheduler& scheduler, std::optional<SchedulerTarget> target);
void set_poll_interval_override(PollScheduler& scheduler, std::uint64_t seconds);
// Only a change of focus wakes the loop.
void record_window_focus(PollScheduler& scheduler, bool focused);
std::optional<SchedulerTarget> scheduler_target(PollScheduler& scheduler);

} // namespace brinkel
