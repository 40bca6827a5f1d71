/*
 * Turns each sleep into a log entry and a step of the linked clocks, without waiting. A wake-able
 * sleep first takes any reason already raised and returns it; otherwise it runs as a plain sleep.
 * Either clock may be null, and those given must outlive their use here.
 */
#include "tests/support/doubles/recording_sleeper.hpp"

#include <algorithm>

namespace brinkel {

RecordingSleeper::RecordingSleeper(ManualMonotonicClock* monotonic_clock, ManualWallClock* wall_clock)
    : monotonic_clock_(monotonic_clock)
    , wall_clock_(wall_clock)
{
}

void RecordingSleeper::sleep(std::chrono::milliseconds duration)
{
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(duration);
    }
    // A real sleep of a negative duration returns at once, so time does not run backwards here.
    auto const elapsed = std::max(duration, std::chrono::milliseconds::zero());
    if (monotonic_clock_)
        monotonic_clock_->advance(elapsed);
    if (wall_clock_)
        wall_clock_->advance(elapsed);
}

WakeReasons RecordingSleeper::sleep_until_woken(std::chrono::milliseconds duration, WakeSignal& wake)
{
    if (WakeReasons const raised = wake.take()) {
        std::lock_guard lock(mutex_);
        requests_.push_back(duration);
        return raised;
    }
    sleep(duration);
    return 0;
}

std::vector<std::chrono::milliseconds> RecordingSleeper::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::chrono::milliseconds RecordingSleeper::total() const
{
    std::lock_guard lock(mutex_);
    std::chrono::milliseconds sum{0};
    // Requests count as asked for, negative and woken ones included, so this can differ from how
    // far the clocks moved: sleeps of 100 ms and -30 ms total 70 ms but move them by 100 ms.
    for (auto const request : requests_)
        sum += request;
    return sum;
}

} // namespace brinkel
