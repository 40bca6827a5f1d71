#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

namespace brinkel {

// What one poll cycle lists; an absent branch lists every branch.
struct SchedulerTarget {
    std::string org;
    std::string project;
    std::optional<std::string> branch;

    bool operator==(SchedulerTarget const&) const = default;
};

// The poll loop's shared steering state. The two words are read once per wait and written
// without coordination: a change made during a sleep applies from the next wait on.
struct PollScheduler {
    std::shared_mutex target_mutex;
    std::optional<SchedulerTarget> target; // guarded by target_mutex; none: nothing is polled
    // Seconds between cycles; 0 leaves the choice to the loop.
    std::atomic<std::uint64_t> interval_override_secs{0};
    // 1 while a window of the program has focus. Until the first focus event the program
    // counts as focused.
    std::atomic<std::uint8_t> focus_flag{1};
};

// No target, the stored interval (none gives 0, taken without a range check), focused.
std::shared_ptr<PollScheduler> new_poll_scheduler(std::optional<std::uint64_t> stored_interval_secs);

} // namespace brinkel
