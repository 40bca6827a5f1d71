#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brinkel {

// Two lower-case hexadecimal digits per byte, most significant first.
std::string lower_hex(std::span<std::uint8_t const> bytes);

} // namespace brinkel
