#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brinkel {

// Cryptographically secure bytes from the kernel's generator.
void fill_random_bytes(std::span<std::uint8_t> out);
std::vector<std::uint8_t> random_bytes(std::size_t count);

// 128 random bits as exactly 32 lower-case hexadecimal digits.
std::string generate_random_id();

} // namespace brinkel
