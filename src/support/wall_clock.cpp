/*
 * Derives epoch milliseconds from the virtual now(), so a clock that overrides it governs both
 * readings.
 */
#include "support/wall_clock.hpp"

namespace brinkel {

std::int64_t WallClock::now_epoch_millis() const
{
    using namespace std::chrono;
    return floor<milliseconds>(now()).time_since_epoch().count();
}

std::chrono::system_clock::time_point SystemWallClock::now() const
{
    return std::chrono::system_clock::now();
}

} // namespace brinkel
