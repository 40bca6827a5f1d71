/*
 * Checks the reading of RFC 3339 text into two kinds of instant: one limited to the 64-bit
 * nanosecond span, and a calendar instant of seconds and nanoseconds that covers the years 0001 to
 * 9999. Tables give accepted texts with their values and refused texts with the failure expected.
 * Other tests write an instant and read it back, and convert between the two kinds at the very
 * ends of the shorter span.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "support/rfc3339.hpp"

namespace brinkel {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

UtcInstant at(sys_days day, nanoseconds since_midnight = 0ns)
{
    return UtcInstant(day) + since_midnight;
}

// The offset is subtracted from the written time to reach UTC: 09:00 at +09:00 is midnight, and
// midnight at -05:30 is 05:30. The subtraction may change the date, as with +23:59, which lands at
// 00:01 the day before. A lower-case "t" or "z" and a space in place of the "T" are accepted as
// well.
TEST(Rfc3339Parse, ReadsAndAppliesTheOffset)
{
    struct Row {
        std::string_view text;
        UtcInstant expected;
    };
    auto const march_first = sys_days(2025y / March / 1);
    Row const rows[] = {
        {"2025-03-01T09:00:00+09:00", at(march_first)},
        {"2025-03-01T00:00:00Z", at(march_first)},
        {"2025-03-01T00:00:00z", at(march_first)},
        {"2025-03-01t00:00:00Z", at(march_first)},
        {"2025-03-01 00:00:00Z", at(march_first)},
        {"2025-03-01T00:00:00+00:00", at(march_first)},
        {"2025-03-01T00:00:00-00:00", at(march_first)},
        {"2025-03-01T00:00:00-05:30", at(march_first, 5h + 30min)},
        {"2025-02-28T23:30:00-01:00", at(march_first, 30min)},
        {"2025-03-01T00:00:00+23:59", at(sys_days(2025y / February / 28), 1min)},
        {"2024-02-29T12:00:00Z", at(sys_days(2024y / February / 29), 12h)},
        {"1970-01-01T00:00:00Z", UtcInstant()},
        {"1969-12-31T23:59:59.999999999Z", UtcInstant(-1ns)},
        {"2262-04-11T23:47:16.854775807Z", UtcInstant::max()},
        {"1677-09-21T00:12:43.145224192Z", UtcInstant::min()},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        auto const parsed = parse_rfc3339(row.text);
        // The streamed message is evaluated only when the assertion fails, so error() is called
        // only on a result that holds one.
        ASSERT_TRUE(parsed.has_value()) << rfc3339_error_text(parsed.error());
        EXPECT_EQ(*parsed, row.expected);
    }
}

// Fewer than nine digits are scaled up, so ".5" is 500ms and ".005" is 5ms. Digits past the ninth
// are read and dropped without rounding: ".1234567899999" stays at 123456789ns and ".0000000009"
// becomes zero.
TEST(Rfc3339Parse, KeepsFractionDigitsToTheNanosecond)
{
    struct Row {
        std::string_view text;
        nanoseconds fraction;
    };
    Row const rows[] = {
        {"2025-03-01T00:00:00.5Z", 500ms},
        {"2025-03-01T00:00:00.005Z", 5ms},
        {"2025-03-01T00:00:00.120+00:00", 120ms},
        {"2025-03-01T00:00:00.000001Z", 1us},
        {"2025-03-01T00:00:00.000000001Z", 1ns},
        {"2025-03-01T00:00:00.123456789Z", 123456789ns},
        {"2025-03-01T00:00:00.1234567899999Z", 123456789ns},
        {"2025-03-01T00:00:00.0000000009Z", 0ns},
    };
    auto const march_first = sys_days(2025y / March / 1);
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        auto const parsed = parse_rfc3339(row.text);
        ASSERT_TRUE(parsed.has_value()) << rfc3339_error_text(parsed.error());
        EXPECT_EQ(*parsed, at(march_first, row.fraction));
    }
}

// Second 60 is taken as sixty seconds after the minute began, so 23:59:60 is the following
// midnight and a fraction is added on top. The offset applies as usual: 08:59:60 at +09:00 is
// 23:59:60 UTC.
TEST(Rfc3339Parse, LeapSecondReadsAsTheNextMinutesFirstSecond)
{
    auto const new_year = sys_days(2017y / January / 1);
    EXPECT_EQ(parse_rfc3339("2016-12-31T23:59:60Z"), at(new_year));
    EXPECT_EQ(parse_rfc3339("2016-12-31T23:59:60.5Z"), at(new_year, 500ms));
    EXPECT_EQ(parse_rfc3339("2017-01-01T08:59:60+09:00"), at(new_year));
}

// Several rows hold more than one fault and fix which of them is reported. "2025-13" is out of
// range although the text also ends too early, since the month is judged as soon as it is read.
// "+24:x0" is invalid because the offset's minutes are read before its hour is judged.
// "2025-02-30T00:00:00Zx" reports the trailing input because the day is held against its month's
// length only after the whole text was read.
TEST(Rfc3339Parse, FailureTexts)
{
    struct Row {
        std::string_view text;
        std::string_view failure;
    };
    constexpr std::string_view premature = "premature end of input";
    constexpr std::string_view out_of_range = "input is out of range";
    constexpr std::string_view invalid = "input contains invalid characters";
    constexpr std::string_view trailing = "trailing input";
    Row const rows[] = {
        {"", premature},
        {"2025", premature},
        {"2025-03-0", premature},
        {"2025-03-01", premature},
        {"2025-03-01T09:00", premature},
        {"2025-03-01T09:00:00", premature},
        {"2025-03-01T09:00:00.", premature},
        {"2025-03-01T09:00:00.123", premature},
        {"2025-03-01T09:00:00+", premature},
        {"2025-03-01T09:00:00+09", premature},
        {"2025-03-01T09:00:00+09:0", premature},

        {"2025-13-01T00:00:00Z", out_of_range},
        {"2025-13", out_of_range},
        {"2025-00-01T00:00:00Z", out_of_range},
        {"2025-01-32T00:00:00Z", out_of_range},
        {"2025-01-00T00:00:00Z", out_of_range},
        {"2025-02-30T00:00:00Z", out_of_range},
        {"2023-02-29T00:00:00Z", out_of_range},
        {"2025-04-31T00:00:00Z", out_of_range},
        {"2025-03-01T24:00:00Z", out_of_range},
        {"2025-03-01T00:60:00Z", out_of_range},
        {"2025-03-01T00:00:61Z", out_of_range},
        {"2025-03-01T00:00:00+24:00", out_of_range},
        {"2025-03-01T00:00:00-99:00", out_of_range},
        {"2025-03-01T00:00:00+09:60", out_of_range},
        {"2262-04-11T23:47:16.854775808Z", out_of_range},
        {"2262-04-11T23:47:16.854775807-00:01", out_of_range},
        {"1677-09-21T00:12:43.145224191Z", out_of_range},
        {"0000-01-01T00:00:00Z", out_of_range},
        {"9999-12-31T23:59:59Z", out_of_range},

        {"2025/03/01T00:00:00Z", invalid},
        {"20x5-03-01T00:00:00Z", invalid},
        {"2025-3-01T00:00:00Z", invalid},
        {"2025-03-01X00:00:00Z", invalid},
        {"2025-03-01T00.00:00Z", invalid},
        {"2025-03-01T00:00:00.Z", invalid},
        {"2025-03-01T00:00:00 Z", invalid},
        {"2025-03-01T00:00:00+0900", invalid},
        {"2025-03-01T00:00:00+09:x0", invalid},
        {"2025-03-01T00:00:00+24:x0", invalid},
        {"2025-03-01T00:00:00UTC", invalid},
        {"\xef\xbc\x92" "025-03-01T00:00:00Z", invalid},

        {"2025-03-01T00:00:00Zjunk", trailing},
        {"2025-03-01T00:00:00+09:00 ", trailing},
        {"2025-03-01T00:00:00Z\n", trailing},
        {"2025-03-01T00:00:00+09:000", trailing},
        {"2025-02-30T00:00:00Zx", trailing},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        auto const parsed = parse_rfc3339(row.text);
        // Should a bad text be accepted, the message shows the instant it was read as.
        ASSERT_FALSE(parsed.has_value()) << format_rfc3339_utc(*parsed);
        EXPECT_EQ(rfc3339_error_text(parsed.error()), row.failure);
    }
}

// The instants need zero, three, six and nine fraction digits in turn, and then come one before
// 1970 and both ends of the span, so each written form has to survive the round trip.
TEST(Rfc3339Parse, ReadsBackWhatIsWritten)
{
    UtcInstant const instants[] = {
        UtcInstant(),
        UtcInstant(1'700'000'000'123ms),
        UtcInstant(1'700'000'000'123'456us),
        UtcInstant(1'700'000'000'123'456'789ns),
        UtcInstant(-1ns),
        UtcInstant::max(),
        UtcInstant::min(),
    };
    for (auto const instant : instants) {
        auto const text = format_rfc3339_utc(instant);
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_rfc3339(text), instant);
    }
}

TEST(Rfc3339Parse, TheWholeCalendarReadsAsACalendarInstant)
{
    struct Row {
        std::string_view text;
        // Seconds since 1970, then nanoseconds counted forward from that second even before 1970:
        // one nanosecond before the epoch is {-1, 999'999'999}, not {0, -1}.
        CalendarInstant expected;
        // What the formatter gives for the parsed instant. It differs from the input where an
        // offset was applied or the year range was left.
        std::string_view written;
    };
    Row const rows[] = {
        {"9999-01-01T00:00:00Z", {253'370'764'800, 0}, "9999-01-01T00:00:00+00:00"},
        {"9999-12-31T23:59:59.999999999Z", {253'402'300'799, 999'999'999}, "9999-12-31T23:59:59.999999999+00:00"},
        {"0001-01-01T00:00:00Z", {-62'135'596'800, 0}, "0001-01-01T00:00:00+00:00"},
        // Moved to UTC these fall outside the years 0001 to 9999: written as the nearest end.
        {"0001-01-01T00:00:00.5+00:01", {-62'135'596'860, 500'000'000}, "0001-01-01T00:00:00+00:00"},
        {"0001-01-01T00:30:00+01:00", {-62'135'598'600, 0}, "0001-01-01T00:00:00+00:00"},
        {"0001-01-01T00:00:00+23:59", {-62'135'683'140, 0}, "0001-01-01T00:00:00+00:00"},
        {"9999-12-31T23:59:59-01:00", {253'402'304'399, 0}, "9999-12-31T23:59:59.999999999+00:00"},
        {"9999-12-31T23:59:59.999999999-23:59", {253'402'387'139, 999'999'999}, "9999-12-31T23:59:59.999999999+00:00"},
        {"9999-12-31T23:30:00-00:30", {253'402'300'800, 0}, "9999-12-31T23:59:59.999999999+00:00"},
        {"9999-12-31T23:29:59.5-00:30", {253'402'300'799, 500'000'000}, "9999-12-31T23:59:59.500+00:00"},
        {"1969-12-31T23:59:59.999999999Z", {-1, 999'999'999}, "1969-12-31T23:59:59.999999999+00:00"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        auto const parsed = parse_rfc3339_calendar(row.text);
        ASSERT_TRUE(parsed.has_value()) << rfc3339_error_text(parsed.error());
        // Reading keeps an instant outside the years 0001 to 9999 as it is, and only writing moves
        // it to the nearest end. "0001-01-01T00:00:00.5+00:01" is held as -62'135'596'860 seconds,
        // sixty before the first year begins, and is written without its half second.
        EXPECT_EQ(*parsed, row.expected);
        EXPECT_EQ(format_rfc3339_utc(*parsed), row.written);
        // What is written reads back.
        auto const again = parse_rfc3339_calendar(row.written);
        ASSERT_TRUE(again.has_value()) << rfc3339_error_text(again.error());
        // The texts are compared and not the instants, because a row that was moved to the nearest
        // end does not read back as the instant it came from.
        EXPECT_EQ(format_rfc3339_utc(*again), row.written);
    }
    // The wider range still begins at year 1, and a day must exist in its year: 9999 is not a leap
    // year, so it has no 29 February.
    EXPECT_EQ(parse_rfc3339_calendar("0000-01-01T00:00:00Z").error(), Rfc3339Error::out_of_range);
    EXPECT_EQ(parse_rfc3339_calendar("9999-02-29T00:00:00Z").error(), Rfc3339Error::out_of_range);
}

// An instant within the nanosecond span passes through the calendar form unchanged, ends included,
// while one just outside gives no value instead of a wrapped or clamped one.
TEST(Rfc3339Parse, CalendarInstantsWithinTheSpanConvertBothWays)
{
    for (UtcInstant const instant : {UtcInstant(), UtcInstant(-1ns), UtcInstant::max(), UtcInstant::min(),
                                     UtcInstant(1'700'000'000'123'456'789ns)}) {
        SCOPED_TRACE(format_rfc3339_utc(instant));
        EXPECT_EQ(utc_instant_from_calendar(CalendarInstant(instant)), instant);
    }
    auto const past_the_end = CalendarInstant(UtcInstant::max());
    // The span ends at .854775807 of its last second, so the start of the next second is already
    // outside.
    EXPECT_FALSE(utc_instant_from_calendar({past_the_end.seconds + 1, 0}));
    auto const before_the_start = CalendarInstant(UtcInstant::min());
    // The first instant has 145'224'192 nanoseconds in its second. Taking one away leaves a
    // well-formed value a single nanosecond too early, so it is the span that refuses it and not a
    // negative field.
    EXPECT_FALSE(utc_instant_from_calendar({before_the_start.seconds, before_the_start.nanos - 1}));
    // Calendar instants keep their order beyond the nanosecond span: the start of 9999 sorts after
    // the last instant in 2262.
    EXPECT_LT(CalendarInstant(UtcInstant::max()), (CalendarInstant{253'370'764'800, 0}));
}

} // namespace
} // namespace brinkel
