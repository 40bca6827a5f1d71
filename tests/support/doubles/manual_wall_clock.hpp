#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "support/wall_clock.hpp"

namespace brinkel {

// A wall clock that stands still until told otherwise. Safe to use from several threads.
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
