#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "infrastructure/auth/entra_pkce/cancel_channel.hpp"
#include "support/monotonic_clock.hpp"

namespace brinkel::auth {

// What ends the wait for the browser from outside the listener: the time limit, read from
// an injected clock, and the cancel signal.
struct CallbackWaitBounds {
    MonotonicClock const& clock;
    MonotonicInstant deadline;
    CancelReceiver const& cancel;
};

enum class WaitEnd : std::uint8_t { timed_out, cancelled };

enum class Readiness : std::uint8_t { ready, connection_deadline, timed_out, cancelled };

// Waits until `descriptor` is ready for `events` (poll flags), the connection's own deadline
// passes, the time limit passes or the cancel signal arrives. Sleeps in short slices and
// reads the clock after each, so a clock that tests move by hand is noticed promptly; none
// of the three outside events takes precedence by design.
Readiness wait_for_descriptor(int descriptor, short events, CallbackWaitBounds const& bounds,
                              std::optional<MonotonicInstant> connection_deadline = std::nullopt);

} // namespace brinkel::auth
