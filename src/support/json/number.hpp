#pragma once

#include <cstdint>
#include <string_view>

namespace brinkel::json {

// A JSON number as the reader found it, before a field's type judges it.
struct Number {
    enum class Kind : std::uint8_t {
        unsigned_integer, // a non-negative integer that fits 64 bits
        signed_integer,   // a negative integer that fits 64 bits
        big_integer,      // an integer beyond the 64-bit limits; `text` holds it
        floating,         // a fraction or an exponent was written
    };
    Kind kind = Kind::unsigned_integer;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    double float_value = 0;
    std::string_view text; // the number as written (valid while the input lives)

    double as_double() const;
};

} // namespace brinkel::json
