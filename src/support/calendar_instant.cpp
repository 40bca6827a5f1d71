#include "support/calendar_instant.hpp"

namespace brinkel {

namespace {

constexpr std::int64_t nanos_per_second = 1'000'000'000;

} // namespace

CalendarInstant::CalendarInstant(UtcInstant instant)
    : CalendarInstant(calendar_instant_from_utc(instant))
{
}

CalendarInstant calendar_instant_from_utc(UtcInstant instant)
{
    auto const total = instant.time_since_epoch().count();
    auto const seconds = floor_divide(total, nanos_per_second);
    // seconds * 10^9 alone may leave the 64-bit range near the ends of the span; the
    // remainder is taken from the count directly.
    auto remainder = total % nanos_per_second;
    if (remainder < 0)
        remainder += nanos_per_second;
    return {seconds, static_cast<std::uint32_t>(remainder)};
}

std::optional<UtcInstant> utc_instant_from_calendar(CalendarInstant instant)
{
    std::int64_t seconds = instant.seconds;
    std::int64_t nanos = instant.nanos;
    // Below 1970 count from the next second down, since near the lower end
    // seconds * 10^9 alone overflows while the sum still fits.
    if (seconds < 0) {
        seconds += 1;
        nanos -= nanos_per_second;
    }
    std::int64_t scaled = 0;
    std::int64_t total = 0;
    if (__builtin_mul_overflow(seconds, nanos_per_second, &scaled) || __builtin_add_overflow(scaled, nanos, &total))
        return std::nullopt;
    return UtcInstant(std::chrono::nanoseconds(total));
}

} // namespace brinkel
