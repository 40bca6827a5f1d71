/*
 * Computes SHA-256 digests of bytes or text, raw or in hexadecimal; a failed computation aborts
 * the process, so callers see no error.
 */
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brinkel {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<std::uint8_t const> bytes);
Sha256Digest sha256(std::string_view bytes);

// The digest as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::span<std::uint8_t const> bytes);
std::string sha256_hex(std::string_view bytes);

} // namespace brinkel
