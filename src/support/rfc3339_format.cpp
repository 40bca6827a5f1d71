#include "support/rfc3339.hpp"

#include <iterator>

#include <fmt/format.h>

namespace brinkel {

namespace {

constexpr std::int64_t seconds_per_day = 86'400;

// `count` decimal digits of `value`, zero-padded on the left.
void put_digits(char* at, int count, std::uint32_t value)
{
    for (int i = count - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

void append_fraction(std::string& out, int digits, std::uint32_t value)
{
    char text[10];
    text[0] = '.';
    put_digits(text + 1, digits, value);
    out.append(text, static_cast<std::size_t>(digits) + 1);
}

void append_calendar(std::string& out, CalendarInstant instant)
{
    using namespace std::chrono;
    auto const day_number = floor_divide(instant.seconds, seconds_per_day);
    auto const second_of_day = instant.seconds - day_number * seconds_per_day;
    std::int64_t const fraction = instant.nanos;

    year_month_day const date{sys_days(days(day_number))};
    int const year = static_cast<int>(date.year());
    if (year < 0 || year > 9999) {
        fmt::format_to(std::back_inserter(out), "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year,
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), second_of_day / 3600,
                       second_of_day / 60 % 60, second_of_day % 60);
    } else {
        // Written digit by digit: a list of thousands of items formats one time each.
        char text[19];
        put_digits(text, 4, static_cast<std::uint32_t>(year));
        text[4] = '-';
        put_digits(text + 5, 2, static_cast<unsigned>(date.month()));
        text[7] = '-';
        put_digits(text + 8, 2, static_cast<unsigned>(date.day()));
        text[10] = 'T';
        put_digits(text + 11, 2, static_cast<std::uint32_t>(second_of_day / 3600));
        text[13] = ':';
        put_digits(text + 14, 2, static_cast<std::uint32_t>(second_of_day / 60 % 60));
        text[16] = ':';
        put_digits(text + 17, 2, static_cast<std::uint32_t>(second_of_day % 60));
        out.append(text, sizeof text);
    }
    if (fraction % 1'000'000 == 0) {
        if (fraction != 0)
            append_fraction(out, 3, static_cast<std::uint32_t>(fraction / 1'000'000));
    } else if (fraction % 1'000 == 0) {
        append_fraction(out, 6, static_cast<std::uint32_t>(fraction / 1'000));
    } else {
        append_fraction(out, 9, static_cast<std::uint32_t>(fraction));
    }
    out += "+00:00";
}

} // namespace

std::string format_rfc3339_utc(CalendarInstant instant)
{
    std::string text;
    append_calendar(text, instant);
    return text;
}

void append_rfc3339_utc(std::string& out, UtcInstant instant)
{
    append_calendar(out, calendar_instant_from_utc(instant));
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
