#pragma once

#include <chrono>
#include <cstdint>

namespace brinkel {

// A point in UTC time to the nanosecond; it spans the years 1677 to 2262.
using UtcInstant = std::chrono::sys_time<std::chrono::nanoseconds>;

// Epoch milliseconds beyond the instant's span are clamped to its first or last instant.
UtcInstant utc_instant_from_epoch_millis(std::int64_t epoch_millis);

// Whole milliseconds since 1970-01-01T00:00:00Z; the part below a millisecond is dropped
// (rounded towards the past, so instants before 1970 stay ordered).
std::int64_t epoch_millis_from_utc_instant(UtcInstant instant);

} // namespace brinkel
