#pragma once

#include <chrono>
#include <mutex>
#include <vector>

#include "support/sleeper.hpp"
#include "tests/support/doubles/manual_monotonic_clock.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"

namespace brinkel {

// A sleeper that returns at once, remembers each request and moves the linked
// manual clocks forward by it, so code that sleeps and then reads the clock sees time pass.
// A wake raised before the sleep ends it at once, with no time passing.
class RecordingSleeper final : public Sleeper {
public:
    explicit RecordingSleeper(ManualMonotonicClock* monotonic_clock = nullptr,
                              ManualWallClock* wall_clock = nullptr);

    void sleep(std::chrono::milliseconds duration) override;
    WakeReasons sleep_until_woken(std::chrono::milliseconds duration, WakeSignal& wake) override;

    std::vector<std::chrono::milliseconds> requests() const;
    std::chrono::milliseconds total() const;

private:
    ManualMonotonicClock* monotonic_clock_;
    ManualWallClock* wall_clock_;
    mutable std::mutex mutex_;
    std::vector<std::chrono::milliseconds> requests_;
};

} // namespace brinkel
