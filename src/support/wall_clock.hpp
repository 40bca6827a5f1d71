#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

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

// A wall clock for tests: stands still until told otherwise. Safe to use from several threads.
class ManualWallClock final : public WallClock {
public:
    // Starts at the Unix epoch unless told otherwise.
    explicit ManualWallClock(std::chrono::system_clock::time_point start = {});

    std::chrono::system_clock::time_point now() const override;
    void set(std::chrono::system_clock::time_point time);
    void set_epoch_millis(std::int64_t epoch_millis);
    void advance(std::chrono::system_clock::duration by);

private:
    mutable std::mutex mutex_;
    std::chrono::system_clock::time_point now_;
};

} // namespace brinkel
