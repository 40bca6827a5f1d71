#pragma once
#include <cstddef>
#include <span>
#include <string_view>

namespace brinkel {

// One file of the front-end build, stored Brotli-compressed in the program.
struct EmbeddedAsset {
    std::string_view path; // from the build folder's root, with a leading "/"
    std::string_view content_type;
    std::span<unsigned char const> stored;
    std::size_t expanded_size;
};

// Sorted by path. Defined by the generated asset table.
std::span<EmbeddedAsset const> embedded_assets();

// Content-security-policy hash sources that every page needs: one "'sha256-…'" per script.
std::span<std::string_view const> embedded_global_hash_sources();

// Exact match on the path; none when the build has no such file.
EmbeddedAsset const* find_embedded_asset(std::string_view path);

} // namespace brinkel
