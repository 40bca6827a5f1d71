#pragma once

#include <chrono>
#include <cstdint>

namespace brinkel {

// The calendar time; may jump when the system clock is set. Use MonotonicClock for intervals.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;

    // Whole milliseconds since 1970-01-01T00:00:00Z, rounded down.
    std::int64_t now_epoch_millis() const;
};

class SystemWallClock final : public WallClock {
public:
    std::chrono::system_clock::time_point now() const override;
};

} // namespace brinkel
