#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace brinkel::auth {

// One keyring entry holds at most 1,024 UTF-16 units of a value. The limit comes from the
// Windows Credential Manager (2,560 bytes per blob) and is kept everywhere, so a value is
// laid out in the same entries on every platform.
inline constexpr std::size_t chunk_unit_limit = 1024;
inline constexpr std::size_t min_chunk_count = 2;
inline constexpr std::size_t max_chunk_count = 1024;

inline constexpr std::string_view chunk_manifest_prefix = "brinkel:keyring-chunks:v1:";

// What the main entry of a chunked value names.
struct ChunkManifest {
    std::size_t count = 0;
    std::string digest;

    bool operator==(ChunkManifest const&) const = default;
};

// Pieces of at most chunk_unit_limit UTF-16 units each, never splitting a character; an
// empty value is one empty piece. `value` must be valid UTF-8; the views point into it.
std::vector<std::string_view> split_secret_value(std::string_view value);

// None for a plain value; keyring_data_corrupted() for text that begins like a manifest
// but does not parse as one. The digest's length and alphabet are not checked here.
Result<std::optional<ChunkManifest>> parse_chunk_manifest(std::string_view text);

std::string chunk_manifest_text(ChunkManifest const& manifest);

// SHA-256 of the value's UTF-8 bytes in URL-safe Base64 without padding: 43 characters.
std::string secret_value_digest(std::string_view value);

// The key of chunk `index` of `key`: the key, "::chunk::" and the index in decimal.
std::string chunk_key(std::string_view key, std::size_t index);

} // namespace brinkel::auth
