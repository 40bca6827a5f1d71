/*
 * Keeps raised reasons as bits under one mutex, so raises that come before the waiter looks merge
 * into one value, and a reason raised twice is reported once.
 */
#include "support/wake_signal.hpp"

namespace brinkel {

namespace {

constexpr auto sticky = static_cast<WakeReasons>(WakeReason::stop);

} // namespace

void WakeSignal::raise(WakeReason reason)
{
    {
        std::lock_guard lock(mutex_);
        raised_ |= static_cast<WakeReasons>(reason);
    }
    changed_.notify_all();
}

void WakeSignal::nudge()
{
    // Taking the lock orders this after a waiter's look at its condition.
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

WakeReasons WakeSignal::wait_until(std::chrono::steady_clock::time_point deadline, std::function<bool()> const& done)
{
    std::unique_lock lock(mutex_);
    // The predicate is checked before the first sleep and runs with the mutex held, so `done` must
    // not call back into this object.
    changed_.wait_until(lock, deadline, [&] { return raised_ != 0 || (done && done()); });
    WakeReasons const reasons = raised_;
    raised_ &= sticky;
    return reasons;
}

WakeReasons WakeSignal::take()
{
    std::lock_guard lock(mutex_);
    WakeReasons const reasons = raised_;
    raised_ &= sticky;
    return reasons;
}

} // namespace brinkel
