/*
 * Keeps the settings that steer the poll loop and wakes it when they change. The setters store the
 * new value before they raise the wake reason, because a loop woken earlier could plan its wait
 * with the old one. Readers get a copy of the target.
 */
#include "polling/poll_scheduler.hpp"

#include <mutex>

namespace brinkel {

std::shared_ptr<PollScheduler> new_poll_scheduler(std::optional<std::uint64_t> stored_interval_secs)
{
    auto scheduler = std::make_shared<PollScheduler>();
    scheduler->interval_override_secs.store(stored_interval_secs.value_or(0), std::memory_order_relaxed);
    return scheduler;
}

void update_scheduler_targets(PollScheduler& scheduler, std::optional<SchedulerTarget> target)
{
    {
        // The lock ends with this block, so the woken loop does not find it still held.
        std::unique_lock lock(scheduler.target_mutex);
        scheduler.target = std::move(target);
    }
    scheduler.wake.raise(WakeReason::targets);
}

void set_poll_interval_override(PollScheduler& scheduler, std::uint64_t seconds)
{
    scheduler.interval_override_secs.store(seconds, std::memory_order_relaxed);
    scheduler.wake.raise(WakeReason::interval);
}

void record_window_focus(PollScheduler& scheduler, bool focused)
{
    std::uint8_t const value = focused ? 1 : 0;
    // Exchange stores and compares in one step, so a repeated focus event raises nothing.
    if (scheduler.focus_flag.exchange(value, std::memory_order_relaxed) != value)
        scheduler.wake.raise(WakeReason::focus);
}

std::optional<SchedulerTarget> scheduler_target(PollScheduler& scheduler)
{
    std::shared_lock lock(scheduler.target_mutex);
    return scheduler.target;
}

} // namespace brinkel
