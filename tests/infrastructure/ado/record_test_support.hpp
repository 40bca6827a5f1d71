#pragma once

#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/json/record.hpp"

namespace brinkel::ado::testing {

// "read", or the failure's display text.
template <class R>
std::string outcome(std::string_view input)
{
    auto record = json::read_record<R>(input);
    return record ? std::string("read") : record.error().display();
}

// Reads a record that must read; a failure is reported with its text.
template <class R>
R read_ok(std::string_view input)
{
    auto record = json::read_record<R>(input);
    if (!record) {
        ADD_FAILURE() << input << " -> " << record.error().display();
        return R{};
    }
    return std::move(*record);
}

struct FailureCase {
    std::string (*read)(std::string_view);
    char const* input;
    char const* expected;
};

inline void expect_outcomes(std::span<FailureCase const> cases)
{
    for (auto const& row : cases) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(row.read(row.input), row.expected);
    }
}

} // namespace brinkel::ado::testing
