#pragma once

#include <compare>
#include <cstdint>
#include <optional>

#include "support/utc_instant.hpp"

namespace brinkel {

// An instant anywhere in the years an RFC 3339 text can name (0001 to 9999), to the
// nanosecond. The service dates what has no end yet, such as a work item's current
// revision, 9999-01-01, far past UtcInstant's span.
struct CalendarInstant {
    std::int64_t seconds = 0; // since 1970-01-01T00:00:00Z, floored
    std::uint32_t nanos = 0;  // within that second

    constexpr CalendarInstant() = default;
    constexpr CalendarInstant(std::int64_t seconds_since_epoch, std::uint32_t nanos_in_second)
        : seconds(seconds_since_epoch), nanos(nanos_in_second)
    {
    }
    // Implicit: the widening loses nothing.
    CalendarInstant(UtcInstant instant);

    auto operator<=>(CalendarInstant const&) const = default;
};

// Floor division: instants before 1970 still belong to the day and second they fall in.
constexpr std::int64_t floor_divide(std::int64_t value, std::int64_t divisor)
{
    auto quotient = value / divisor;
    if (value % divisor < 0)
        --quotient;
    return quotient;
}

CalendarInstant calendar_instant_from_utc(UtcInstant instant);

// None outside UtcInstant's span.
std::optional<UtcInstant> utc_instant_from_calendar(CalendarInstant instant);

} // namespace brinkel
