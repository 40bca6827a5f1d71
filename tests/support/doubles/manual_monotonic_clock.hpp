#pragma once

#include <chrono>
#include <mutex>

#include "support/monotonic_clock.hpp"

namespace brinkel {

// A monotonic clock that stands still until advanced. Safe to use from several threads.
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
