#pragma once

// The pieces the digest-keyed families build their keys from.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace brinkel::cache {

// Two lower-case hexadecimal digits per byte, appended to `out`.
void hex_encode_lower(std::span<std::uint8_t const> bytes, std::string& out);
// SHA-256 as 64 lower-case hexadecimal digits.
std::string sha256_digest(std::string_view bytes);

// Each value as its UTF-8 byte length (8 bytes, big-endian) followed by its bytes, so that
// ("ab", "c") and ("a", "bc") never meet.
std::string length_prefixed_fields(std::initializer_list<std::string_view> values);

// Trimmed of Unicode White_Space, then ASCII capitals to small letters; nothing else changes.
std::string organization_normal_form(std::string_view org_name);

} // namespace brinkel::cache
