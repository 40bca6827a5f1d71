#pragma once

#include <string>
#include <string_view>

#include "support/json/record.hpp"
#include "support/rfc3339.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::json {

// An instant is written as an RFC 3339 text; the date parser's own words name a bad one.
template <>
struct ValueReader<UtcInstant> {
    template <class Source>
    static bool read(Source& source, UtcInstant& out)
    {
        std::string_view text;
        if (!source.read_string_view(text, "an RFC 3339 formatted date and time string"))
            return false;
        auto instant = parse_rfc3339(text);
        if (!instant)
            return source.fail_value(std::string(rfc3339_error_text(instant.error())));
        out = *instant;
        return true;
    }
};

} // namespace brinkel::json
