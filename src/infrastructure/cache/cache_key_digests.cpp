/*
 * Prepares and hashes the fields that go into cache keys; a change to the output of these
 * functions changes the keys, and rows stored under the old ones are no longer found.
 */
#include "infrastructure/cache/cache_key_digests.hpp"

#include "domain/white_space.hpp"
#include "support/hex.hpp"
#include "support/sha256.hpp"

namespace brinkel::cache {

void hex_encode_lower(std::span<std::uint8_t const> bytes, std::string& out) { out += lower_hex(bytes); }

std::string sha256_digest(std::string_view bytes) { return sha256_hex(bytes); }

std::string length_prefixed_fields(std::initializer_list<std::string_view> values)
{
    std::string out;
    for (auto const value : values) {
        auto length = static_cast<std::uint64_t>(value.size());
        // Highest byte first: a length of 2 gives seven zero bytes and then 0x02.
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((length >> shift) & 0xFF));
        out.append(value);
    }
    return out;
}

std::string organization_normal_form(std::string_view org_name)
{
    std::string normal(trim_white_space(org_name));
    for (char& c : normal) {
        // Plain byte ranges keep the locale out and leave multi-byte UTF-8 untouched: " Acme "
        // becomes "acme".
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return normal;
}

} // namespace brinkel::cache
