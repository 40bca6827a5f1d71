#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "support/sleeper.hpp"
#include "tests/support/doubles/manual_monotonic_clock.hpp"

namespace brinkel {

// A sleeper for a loop on another thread: each wake-able sleep is recorded and then holds
// the loop until the test lets the time pass (`elapse`, which also moves the linked clock
// by the requested time) or the wake signal is raised. Plain sleeps return at once.
class GatedSleeper final : public Sleeper {
public:
    explicit GatedSleeper(ManualMonotonicClock* clock = nullptr) : clock_(clock) { }

    void sleep(std::chrono::milliseconds duration) override;
    WakeReasons sleep_until_woken(std::chrono::milliseconds duration, WakeSignal& wake) override;

    // Blocks until `count` wake-able sleeps have begun; false after 10 s (a test failure).
    bool wait_for_sleeps(std::size_t count);
    // Ends the current sleep as if its whole time had passed.
    void elapse();
    std::vector<std::chrono::milliseconds> requests() const;

private:
    ManualMonotonicClock* clock_;
    mutable std::mutex mutex_;
    std::condition_variable started_;
    std::vector<std::chrono::milliseconds> requests_;
    std::size_t released_ = 0; // sleeps ended by elapse
    WakeSignal* current_ = nullptr;
};

} // namespace brinkel
