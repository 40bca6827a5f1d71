#pragma once

#include <string>
#include <string_view>

#include "support/json/record.hpp"
#include "support/calendar_instant.hpp"
#include "support/rfc3339.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::json {

// An instant is written as an RFC 3339 text; the date parser's own words name a bad one.
template <class Instant, auto parse>
struct Rfc3339TextReader {
    template <class Source>
    static bool read(Source& source, Instant& out)
    {
        std::string_view text;
        if (!source.read_string_view(text, "an RFC 3339 formatted date and time string"))
            return false;
        auto instant = parse(text);
        if (!instant)
            return source.fail_value(std::string(rfc3339_error_text(instant.error())));
        out = *instant;
        return true;
    }
};

template <>
struct ValueReader<UtcInstant> : Rfc3339TextReader<UtcInstant, &parse_rfc3339> { };

// The whole calendar, for dates the service may set past UtcInstant's span.
template <>
struct ValueReader<CalendarInstant> : Rfc3339TextReader<CalendarInstant, &parse_rfc3339_calendar> { };

} // namespace brinkel::json
