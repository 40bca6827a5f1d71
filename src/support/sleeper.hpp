#pragma once

#include <chrono>

#include "support/wake_signal.hpp"

namespace brinkel {

// No wait is longer: a hand-edited interval of billions of seconds would otherwise overflow the
// arithmetic of a deadline and land it in the past.
inline constexpr std::chrono::milliseconds longest_wait = std::chrono::hours(24 * 366);

// Waiting, injected so that back-offs and poll intervals run instantly under test.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
    // Sleeps up to `duration`, or less when `wake` is raised; the reasons raised, none when
    // the whole time passed.
    virtual WakeReasons sleep_until_woken(std::chrono::milliseconds duration, WakeSignal& wake) = 0;
};

class ThreadSleeper final : public Sleeper {
public:
    void sleep(std::chrono::milliseconds duration) override;
    WakeReasons sleep_until_woken(std::chrono::milliseconds duration, WakeSignal& wake) override;
};

} // namespace brinkel
