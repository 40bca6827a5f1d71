/*
 * Holds one system-clock time behind a mutex and changes it only when told to; unlike a monotonic
 * clock it may be set back.
 */
#include "tests/support/doubles/manual_wall_clock.hpp"

namespace brinkel {

ManualWallClock::ManualWallClock(std::chrono::system_clock::time_point start)
    : now_(start)
{
}

std::chrono::system_clock::time_point ManualWallClock::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualWallClock::set(std::chrono::system_clock::time_point time)
{
    std::lock_guard lock(mutex_);
    now_ = time;
}

// Goes through set(), which takes the lock itself; 1500 gives a second and a half after the Unix
// epoch.
void ManualWallClock::set_epoch_millis(std::int64_t epoch_millis)
{
    set(std::chrono::system_clock::time_point(std::chrono::milliseconds(epoch_millis)));
}

void ManualWallClock::advance(std::chrono::system_clock::duration by)
{
    std::lock_guard lock(mutex_);
    now_ += by;
}

} // namespace brinkel
