#pragma once

#include <cstdint>

namespace brinkel::json {

// What a record reader found where a record starts.
enum class Shape : std::uint8_t { failed, object, array };

} // namespace brinkel::json
