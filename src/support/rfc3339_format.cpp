#include "support/rfc3339.hpp"

#include <fmt/format.h>

namespace brinkel {

namespace {

constexpr std::int64_t seconds_per_day = 86'400;

} // namespace

std::string format_rfc3339_utc(CalendarInstant instant)
{
    using namespace std::chrono;
    auto const day_number = floor_divide(instant.seconds, seconds_per_day);
    auto const second_of_day = instant.seconds - day_number * seconds_per_day;
    std::int64_t const fraction = instant.nanos;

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

std::string format_rfc3339_utc(UtcInstant instant)
{
    return format_rfc3339_utc(calendar_instant_from_utc(instant));
}

std::string format_rfc3339_utc_epoch_millis(std::int64_t epoch_millis)
{
    return format_rfc3339_utc(utc_instant_from_epoch_millis(epoch_millis));
}

} // namespace brinkel
