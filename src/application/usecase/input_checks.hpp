#pragma once

#include <cstdint>
#include <string_view>

#include "support/result.hpp"

namespace brinkel {

// MAPPING_FAILED "{name} 값이 비어 있습니다" for a text that is blank after trimming Unicode
// white space. Trimming only tests: the caller passes the value on as received.
Status require_not_blank(std::string_view value, std::string_view name);

// MAPPING_FAILED "{name} 값은 0보다 커야 합니다" for 0.
Status require_positive(std::uint64_t value, std::string_view name);

} // namespace brinkel
