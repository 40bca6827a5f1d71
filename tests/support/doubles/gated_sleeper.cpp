/*
 * Parks the sleeping thread on the wake signal until the test calls elapse() or a wake reason
 * arrives. Each sleep takes its place in requests_ as a ticket, and elapse() releases the tickets
 * handed out so far. Call wait_for_sleeps() first, since an elapse() made before a sleep begins
 * does not release it.
 */
#include "tests/support/doubles/gated_sleeper.hpp"

namespace brinkel {

void GatedSleeper::sleep(std::chrono::milliseconds) { }

WakeReasons GatedSleeper::sleep_until_woken(std::chrono::milliseconds duration, WakeSignal& wake)
{
    std::size_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(duration);
        ticket = requests_.size();
        current_ = &wake;
    }
    started_.notify_all();
    auto const released = [&] {
        std::lock_guard lock(mutex_);
        return released_ >= ticket;
    };
    for (;;) {
        WakeReasons const reasons =
            wake.wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(10), released);
        if (reasons != 0)
            return reasons;
        if (released()) {
            // Runs on the sleeping thread, so the clock may not have moved yet when elapse()
            // returns.
            if (clock_)
                clock_->advance(duration);
            return 0;
        }
    }
}

bool GatedSleeper::wait_for_sleeps(std::size_t count)
{
    std::unique_lock lock(mutex_);
    return started_.wait_for(lock, std::chrono::seconds(10), [&] { return requests_.size() >= count; });
}

void GatedSleeper::elapse()
{
    WakeSignal* wake = nullptr;
    {
        std::lock_guard lock(mutex_);
        // With two sleeps begun this becomes 2, so a third, with ticket 3, still holds.
        released_ = requests_.size();
        wake = current_;
    }
    // Nudged after the lock is dropped, because the released check takes the same mutex.
    if (wake)
        wake->nudge();
}

std::vector<std::chrono::milliseconds> GatedSleeper::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace brinkel
