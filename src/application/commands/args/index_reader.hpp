#pragma once

#include <cstdint>

#include "support/json/number.hpp"
#include "support/json/record.hpp"

namespace brinkel {

// Field reader for a position in a list sent back by the front end: any u64, but named
// "usize" in failures, as a position is.
struct IndexReader {
    template <class Source>
    static bool read(Source& source, std::uint64_t& out)
    {
        json::Number number;
        return source.read_number(number, "usize") && json::accept_integer(source, number, out, "usize");
    }
};

} // namespace brinkel
