/*
 * Parses RFC 3339 text into an instant for test fixtures; unparsable text fails the test but still
 * yields a default instant.
 */
#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "support/rfc3339.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::testing {

inline UtcInstant instant(std::string_view rfc3339)
{
    auto parsed = parse_rfc3339(rfc3339);
    EXPECT_TRUE(parsed.has_value()) << rfc3339;
    return parsed.value_or(UtcInstant{});
}

} // namespace brinkel::testing
