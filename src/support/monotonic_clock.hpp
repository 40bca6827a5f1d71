#pragma once

#include <chrono>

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

} // namespace brinkel
