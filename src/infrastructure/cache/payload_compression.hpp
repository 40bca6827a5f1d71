#pragma once

// A large payload is stored compressed: the rows SQLite writes, journals and reads back cost
// far more per byte than compressing them does. A reader never trusts a size it has not
// checked: bytes that do not decompress to exactly the size stated, or whose checksum does not
// match what they decompress to, read as nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brinkel::cache {

// What fits into fewer pages than this is stored as it is: it would gain little.
inline constexpr std::size_t compressed_payload_threshold = 64 * 1024;
// No stored payload holds more than SQLite's longest value.
inline constexpr std::uint64_t longest_plain_payload = 1'000'000'000;

// `plain` compressed after `prefix`, with `spare` bytes of room left at the end of the buffer;
// none when it would not be smaller.
std::optional<std::string> compress_payload(std::string_view prefix, std::string_view plain, std::size_t spare);
// The text of exactly one compressed frame, none unless it holds exactly `size` bytes.
std::optional<std::string> decompress_payload(std::string_view frame, std::uint64_t size);

} // namespace brinkel::cache
