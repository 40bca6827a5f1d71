#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "support/calendar_instant.hpp"
#include "support/utc_instant.hpp"

namespace brinkel {

// "2025-03-01T09:05:07.120+00:00": a fraction only when it is not zero, with 3, 6 or 9
// digits, the fewest of those that hold it exactly. An instant before 0001-01-01T00:00:00Z or
// after 9999-12-31T23:59:59.999999999Z, which only an offset date at an end of the calendar
// reads as, is written as that end: always four digits of year, always readable again.
std::string format_rfc3339_utc(UtcInstant instant);
std::string format_rfc3339_utc(CalendarInstant instant);
std::string format_rfc3339_utc_epoch_millis(std::int64_t epoch_millis);
// The same text appended, for a text whose buffer is reused from one instant to the next.
void append_rfc3339_utc(std::string& out, UtcInstant instant);

enum class Rfc3339Error {
    premature_end,
    out_of_range,
    invalid_characters,
    trailing_input,
};

// The failure texts of the common date parsers, which callers pass on verbatim.
std::string_view rfc3339_error_text(Rfc3339Error error);

// Reads an RFC 3339 date-time with an offset ("Z", "z" or ±HH:MM, applied); 'T', 't' or a
// space between date and time; any number of fraction digits, nanoseconds kept and the rest
// dropped. A leap second (:60) reads as the first instant of the next minute.
// Date-times outside UtcInstant's span are out of range.
std::expected<UtcInstant, Rfc3339Error> parse_rfc3339(std::string_view text);
// The same reading for the whole calendar of the texts, years 0001 to 9999.
std::expected<CalendarInstant, Rfc3339Error> parse_rfc3339_calendar(std::string_view text);

} // namespace brinkel
