#include "support/rfc3339.hpp"

#include <algorithm>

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

// The first and the last instant a four-digit year can name in UTC.
constexpr CalendarInstant first_writable{-62'135'596'800, 0};             // 0001-01-01T00:00:00Z
constexpr CalendarInstant last_writable{253'402'300'799, 999'999'999}; // 9999-12-31T23:59:59.999999999Z

void append_calendar(std::string& out, CalendarInstant instant)
{
    using namespace std::chrono;
    // A date at an end of the calendar with an offset, such as 9999-12-31T23:59:59-01:00,
    // falls outside those years once moved to UTC; it is written as the nearest end, which
    // reads back and keeps its order among all other dates.
    instant = std::clamp(instant, first_writable, last_writable);
    auto const day_number = floor_divide(instant.seconds, seconds_per_day);
    auto const second_of_day = instant.seconds - day_number * seconds_per_day;
    std::int64_t const fraction = instant.nanos;

    year_month_day const date{sys_days(days(day_number))};
    int const year = static_cast<int>(date.year());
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
