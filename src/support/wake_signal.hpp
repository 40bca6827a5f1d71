#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace brinkel {

// Why a sleeper was woken early; several may be raised before the sleeper looks.
enum class WakeReason : std::uint8_t {
    focus = 1,
    interval = 2,
    targets = 4,
    stop = 8, // stays raised: every later sleep returns at once
};

using WakeReasons = std::uint8_t;

constexpr bool has_reason(WakeReasons reasons, WakeReason reason)
{
    return (reasons & static_cast<WakeReasons>(reason)) != 0;
}

// Ends one waiting thread's sleep early. Raised reasons are kept until that thread takes
// them, so a wake that comes between two sleeps is not lost.
class WakeSignal {
public:
    void raise(WakeReason reason);
    // Tells the waiter to look at its own condition again, raising nothing.
    void nudge();
    // Waits until a reason is raised, `done` holds or the deadline passes; returns the
    // reasons raised (none: the time passed or `done` held) and clears all but stop.
    WakeReasons wait_until(std::chrono::steady_clock::time_point deadline, std::function<bool()> const& done = {});
    WakeReasons take();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    WakeReasons raised_ = 0;
};

} // namespace brinkel
