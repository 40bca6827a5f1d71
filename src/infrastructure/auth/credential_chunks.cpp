/*
 * Lays a long secret out over several keyring entries and handles the manifest text that describes
 * them. The splitter cuts the value into views, chunk_key names the entry for each piece, and the
 * manifest records the piece count with a digest of the value. On reading, the parser tells a
 * plain value from a manifest. Nothing here touches the keyring or compares digests; that is left
 * to the caller.
 */
#include "infrastructure/auth/credential_chunks.hpp"

#include <charconv>
#include <cstdint>

#include <fmt/format.h>

#include "infrastructure/auth/credential_errors.hpp"
#include "support/base64.hpp"
#include "support/sha256.hpp"
#include "support/utf8.hpp"

namespace brinkel::auth {
namespace {

// Unsigned decimal with an optional leading "+", as the manifest has always been read.
std::optional<std::size_t> parse_count(std::string_view text)
{
    // from_chars takes no plus sign, so one is removed here; "++5" still fails.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::size_t count = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // Trailing characters, as in "12x", and numbers too large for size_t are both refused.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return count;
}

} // namespace

std::vector<std::string_view> split_secret_value(std::string_view value)
{
    std::vector<std::string_view> pieces;
    std::size_t piece_start = 0;
    std::size_t piece_units = 0;
    for (std::size_t i = 0; i < value.size();) {
        std::size_t const length = utf8_length_from_lead(static_cast<unsigned char>(value[i]));
        std::size_t const units = length == 4 ? 2 : 1; // outside the BMP: a surrogate pair
        // The cut falls before the character that would not fit: after 1,023 units, a four-byte
        // character needs two more, so the piece ends at 1,023.
        if (piece_units + units > chunk_unit_limit) {
            pieces.push_back(value.substr(piece_start, i - piece_start));
            piece_start = i;
            piece_units = 0;
        }
        piece_units += units;
        i += length;
    }
    // The last piece is added after the loop, which also yields the single empty piece for an
    // empty value.
    pieces.push_back(value.substr(piece_start));
    return pieces;
}

Result<std::optional<ChunkManifest>> parse_chunk_manifest(std::string_view text)
{
    if (!text.starts_with(chunk_manifest_prefix))
        return std::optional<ChunkManifest>{};
    std::string_view const rest = text.substr(chunk_manifest_prefix.size());
    std::size_t const colon = rest.find(':');
    if (colon == std::string_view::npos)
        return std::unexpected(keyring_data_corrupted());
    auto const count = parse_count(rest.substr(0, colon));
    std::string_view const digest = rest.substr(colon + 1);
    // A count of 1 is refused as well, since a value in one piece needs no manifest.
    if (!count || digest.empty() || *count < min_chunk_count || *count > max_chunk_count)
        return std::unexpected(keyring_data_corrupted());
    return std::optional<ChunkManifest>{ChunkManifest{*count, std::string(digest)}};
}

std::string chunk_manifest_text(ChunkManifest const& manifest)
{
    return fmt::format("{}{}:{}", chunk_manifest_prefix, manifest.count, manifest.digest);
}

std::string secret_value_digest(std::string_view value)
{
    auto const digest = sha256(value);
    return base64_encode(std::span<std::uint8_t const>(digest), Base64Alphabet::url_safe, Base64Padding::unpadded);
}

std::string chunk_key(std::string_view key, std::size_t index)
{
    return fmt::format("{}::chunk::{}", key, index);
}

} // namespace brinkel::auth
