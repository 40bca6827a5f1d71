/*
 * Holds one instant behind a mutex and moves it only through set() and advance(); neither checks
 * the direction, so the caller must keep time from running backwards.
 */
#include "tests/support/doubles/manual_monotonic_clock.hpp"

namespace brinkel {

ManualMonotonicClock::ManualMonotonicClock(MonotonicInstant start)
    : now_(start)
{
}

MonotonicInstant ManualMonotonicClock::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualMonotonicClock::set(MonotonicInstant instant)
{
    std::lock_guard lock(mutex_);
    now_ = instant;
}

void ManualMonotonicClock::advance(std::chrono::steady_clock::duration by)
{
    std::lock_guard lock(mutex_);
    now_ += by;
}

} // namespace brinkel
