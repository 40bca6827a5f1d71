/*
 * Converts between epoch milliseconds and nanosecond instants, saturating on the way in and
 * flooring on the way out.
 */
#include "support/utc_instant.hpp"

#include <limits>

namespace brinkel {

UtcInstant utc_instant_from_epoch_millis(std::int64_t epoch_millis)
{
    using namespace std::chrono;
    // Both bounds are truncated towards zero, so they lie inside the instant's span and the
    // scaling to nanoseconds below cannot overflow.
    constexpr auto max_millis = duration_cast<milliseconds>(UtcInstant::max().time_since_epoch()).count();
    constexpr auto min_millis = duration_cast<milliseconds>(UtcInstant::min().time_since_epoch()).count();
    if (epoch_millis > max_millis)
        return UtcInstant::max();
    if (epoch_millis < min_millis)
        return UtcInstant::min();
    return UtcInstant(milliseconds(epoch_millis));
}

std::int64_t epoch_millis_from_utc_instant(UtcInstant instant)
{
    return std::chrono::floor<std::chrono::milliseconds>(instant).time_since_epoch().count();
}

} // namespace brinkel
