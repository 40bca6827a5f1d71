#pragma once

#include <chrono>
#include <mutex>

namespace brinkel {

using MonotonicInstant = std::chrono::steady_clock::time_point;

// A clock that never goes back: for deadlines, time-outs and ages.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual MonotonicInstant now() const = 0;
};

class SteadyMonotonicClock final : public MonotonicClock {
public:
    MonotonicInstant now() const override;
};

// A monotonic clock for tests: stands still until advanced. Safe to use from several threads.
class ManualMonotonicClock final : public MonotonicClock {
public:
    explicit ManualMonotonicClock(MonotonicInstant start = {});

    MonotonicInstant now() const override;
    // The test's promise: never earlier than the current instant.
    void set(MonotonicInstant instant);
    void advance(std::chrono::steady_clock::duration by);

private:
    mutable std::mutex mutex_;
    MonotonicInstant now_;
};

} // namespace brinkel
