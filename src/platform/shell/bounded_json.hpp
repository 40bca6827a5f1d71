#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.hpp"

namespace brinkel::platform {

inline constexpr std::size_t max_ipc_body_bytes = 8 * 1024 * 1024;
inline constexpr std::size_t max_ipc_nesting_depth = 128;

// True when arrays and objects nest deeper than `limit` (strings are skipped, so brackets
// inside them do not count). Checked before parsing because the parser recurses per level.
bool json_nesting_exceeds(std::string_view text, std::size_t limit);

// Parses a page's message, refusing oversize or over-deep text first.
Result<nlohmann::json> parse_bounded_json(std::string_view text);

} // namespace brinkel::platform
