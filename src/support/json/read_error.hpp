#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brinkel::json {

// Where reading stopped: line and column of the last byte looked at, both from 1
// (columns count bytes). Line 0 means the input had no positions (a value tree).
struct Position {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

// The failure of one read: the first failure wins, nothing partial survives.
struct ReadError {
    std::string text;
    Position position;

    // "{text} at line {line} column {column}", or the bare text without a position.
    std::string display() const;
};

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`": how expected names are listed in
// unknown-field and unknown-variant failures.
std::string one_of(std::span<std::string_view const> names);

// The found value as type failures word it: "string \"x\"" and so on.
std::string describe_string(std::string_view text);
std::string describe_unsigned(std::uint64_t value);
std::string describe_signed(std::int64_t value);
std::string describe_float(double value);
std::string describe_bool(bool value);

} // namespace brinkel::json
