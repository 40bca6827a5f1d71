/*
 * Checks how UTC instants are written as RFC 3339 text and how they convert to and from epoch
 * milliseconds. Each table pairs an instant or a millisecond count with its exact result. The rows
 * lean on the places where arithmetic goes wrong: instants before 1970, fractions with inner
 * zeros, and both ends of the span that a signed 64-bit nanosecond count can hold.
 */
#include <chrono>
#include <limits>

#include <gtest/gtest.h>

#include "support/rfc3339.hpp"
#include "support/utc_instant.hpp"

namespace brinkel {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The day has to lie within the years 1677 to 2262, because it is turned into nanoseconds before
// the time of day is added.
UtcInstant at(sys_days day, nanoseconds since_midnight = 0ns)
{
    return UtcInstant(day) + since_midnight;
}

// Digits come in groups of three, with zeros kept inside the group: 5ms is written ".005", 100us
// ".000100", and 5ms + 10ns needs all nine digits. Before 1970 the fraction still counts forward
// from the earlier second, so -1ns is 23:59:59.999999999 of the day before.
TEST(Rfc3339Format, FractionOnlyWhenNonZeroWithTheFewestOfThreeSixOrNineDigits)
{
    struct Row {
        UtcInstant instant;
        std::string_view text;
    };
    auto const day = sys_days(2025y / March / 1);
    auto const noon = 12h + 34min + 56s;
    Row const rows[] = {
        {UtcInstant(), "1970-01-01T00:00:00+00:00"},
        {at(day, noon), "2025-03-01T12:34:56+00:00"},
        {at(day, noon + 5ms), "2025-03-01T12:34:56.005+00:00"},
        {at(day, noon + 120ms), "2025-03-01T12:34:56.120+00:00"},
        {at(day, noon + 1us), "2025-03-01T12:34:56.000001+00:00"},
        {at(day, noon + 100us), "2025-03-01T12:34:56.000100+00:00"},
        {at(day, noon + 123456us), "2025-03-01T12:34:56.123456+00:00"},
        {at(day, noon + 1ns), "2025-03-01T12:34:56.000000001+00:00"},
        {at(day, noon + 5ms + 10ns), "2025-03-01T12:34:56.005000010+00:00"},
        {at(day, noon + 999999999ns), "2025-03-01T12:34:56.999999999+00:00"},
        {at(sys_days(2024y / February / 29), 23h + 59min + 59s), "2024-02-29T23:59:59+00:00"},
        {UtcInstant(-1ns), "1969-12-31T23:59:59.999999999+00:00"},
        {UtcInstant(-1ms), "1969-12-31T23:59:59.999+00:00"},
        {UtcInstant(-86400s), "1969-12-31T00:00:00+00:00"},
        {UtcInstant::max(), "2262-04-11T23:47:16.854775807+00:00"},
        {UtcInstant::min(), "1677-09-21T00:12:43.145224192+00:00"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(format_rfc3339_utc(row.instant), row.text);
    }
}

TEST(Rfc3339Format, FromEpochMillis)
{
    struct Row {
        std::int64_t epoch_millis;
        std::string_view text;
    };
    Row const rows[] = {
        {0, "1970-01-01T00:00:00+00:00"},
        {1'700'000'000'000, "2023-11-14T22:13:20+00:00"},
        {1'700'000'000'123, "2023-11-14T22:13:20.123+00:00"},
        {-1, "1969-12-31T23:59:59.999+00:00"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(format_rfc3339_utc_epoch_millis(row.epoch_millis), row.text);
    }
}

// Conversion to milliseconds rounds towards the past, not towards zero: 1'999'999ns gives 1, but
// -1'000'001ns gives -2, where plain integer division would give -1.
TEST(UtcInstant, EpochMillisConversions)
{
    struct Row {
        UtcInstant instant;
        std::int64_t epoch_millis;
    };
    Row const rows[] = {
        {UtcInstant(), 0},
        {UtcInstant(1'999'999ns), 1},
        {UtcInstant(-1ns), -1},
        {UtcInstant(-1'000'000ns), -1},
        {UtcInstant(-1'000'001ns), -2},
        {UtcInstant(1'700'000'000'123ms), 1'700'000'000'123},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.instant.time_since_epoch().count());
        EXPECT_EQ(epoch_millis_from_utc_instant(row.instant), row.epoch_millis);
    }
    EXPECT_EQ(utc_instant_from_epoch_millis(1'700'000'000'123), UtcInstant(1'700'000'000'123ms));
    EXPECT_EQ(utc_instant_from_epoch_millis(-1), UtcInstant(-1ms));
}

TEST(UtcInstant, EpochMillisBeyondTheSpanAreClamped)
{
    // The last instant is 9'223'372'036'854'775'807ns, so this is 9'223'372'036'854. That many
    // milliseconds still fit in the span, and one more does not, which makes the next two checks
    // the exact edge of the clamp.
    auto const max_millis = epoch_millis_from_utc_instant(UtcInstant::max());
    EXPECT_EQ(utc_instant_from_epoch_millis(max_millis), UtcInstant(milliseconds(max_millis)));
    EXPECT_EQ(utc_instant_from_epoch_millis(max_millis + 1), UtcInstant::max());
    // Multiplying these extremes by a million would overflow 64 bits, so the range has to be
    // decided before the scaling.
    EXPECT_EQ(utc_instant_from_epoch_millis(std::numeric_limits<std::int64_t>::max()), UtcInstant::max());
    EXPECT_EQ(utc_instant_from_epoch_millis(std::numeric_limits<std::int64_t>::min()), UtcInstant::min());
}

} // namespace
} // namespace brinkel
