/*
 * Reads the standard library's steady clock, which system time changes don't move.
 */
#include "support/monotonic_clock.hpp"

namespace brinkel {

MonotonicInstant SteadyMonotonicClock::now() const
{
    return std::chrono::steady_clock::now();
}

} // namespace brinkel
