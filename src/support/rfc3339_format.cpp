#include "support/rfc3339.hpp"

#include <fmt/format.h>

namespace brinkel {

namespace {

constexpr std::int64_t nanos_per_second = 1'000'000'000;
constexpr std::int64_t seconds_per_day = 86'400;

// Floor division: instants before 1970 still belong to the day and second they fall in.
constexpr std::int64_t floor_div(std::int64_t value, std::int64_t divisor)
{
    auto quotient = value / divisor;
    if (value % divisor < 0)
        --quotient;
    return quotient;
}

} // namespace

std::string format_rfc3339_utc(UtcInstant instant)
{
    using namespace std::chrono;
    // Counts, not chrono arithmetic: near the ends of the span a whole day in
    // nanoseconds no longer fits.
    auto const total_nanos = instant.time_since_epoch().count();
    auto const total_seconds = floor_div(total_nanos, nanos_per_second);
    auto fraction = total_nanos % nanos_per_second;
    if (fraction < 0)
        fraction += nanos_per_second;
    auto const day_number = floor_div(total_seconds, seconds_per_day);
    auto const second_of_day = total_seconds - day_number * seconds_per_day;

    year_month_day const date{sys_days(days(day_number))};
    auto text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                            static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                            second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60);
    if (fraction % 1'000'000 == 0) {
        if (fraction != 0)
            text += fmt::format(".{:03}", fraction / 1'000'000);
    } else if (fraction % 1'000 == 0) {
        text += fmt::format(".{:06}", fraction / 1'000);
    } else {
        text += fmt::format(".{:09}", fraction);
    }
    text += "+00:00";
    return text;
}

std::string format_rfc3339_utc_epoch_millis(std::int64_t epoch_millis)
{
    return format_rfc3339_utc(utc_instant_from_epoch_millis(epoch_millis));
}

} // namespace brinkel
