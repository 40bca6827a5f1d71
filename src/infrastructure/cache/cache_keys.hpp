#pragma once

// Cache key families, their lifetimes, and the builders of the keys that end in a digest
// of the account or workspace they belong to.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brinkel::cache {

// Lifetimes of the rows that do not come from cache_ttl_for_key.
inline constexpr std::int64_t review_progress_ttl_seconds = 7'776'000; // 90 days
inline constexpr std::int64_t work_item_metadata_ttl_seconds = 86'400;

inline constexpr std::string_view comment_preset_org_column = "@account-settings";

// The lifetime of a key's family, by byte prefix (case matters); none: not cached.
std::optional<std::int64_t> cache_ttl_for_key(std::string_view key);

// Two lower-case hexadecimal digits per byte, appended to `out`.
void hex_encode_lower(std::span<std::uint8_t const> bytes, std::string& out);
// SHA-256 as 64 lower-case hexadecimal digits.
std::string sha256_digest(std::string_view bytes);

// Each value as its UTF-8 byte length (8 bytes, big-endian) followed by its bytes, so that
// ("ab", "c") and ("a", "bc") never meet.
std::string length_prefixed_fields(std::initializer_list<std::string_view> values);

// Trimmed of Unicode White_Space, then ASCII capitals to small letters; nothing else changes.
std::string organization_normal_form(std::string_view org_name);

// The scope's orgName is not part of the key: renaming an organisation keeps its pins.
std::string repository_pins_key(std::string_view account_id, std::string_view org_id, std::string_view project_id);

std::string work_item_scope_digest(std::string_view account_id, std::string_view org_name,
                                   std::string_view project_id);

// The fields of a review progress key; org is brought to normal form, the rest is used as given.
struct PrViewedKeyFields {
    std::string_view account_id;
    std::string_view org;
    std::string_view project;
    std::string_view repo_id;
    std::uint32_t pr_id = 0;
    std::uint32_t iteration_id = 0;
};

std::string pr_viewed_key(PrViewedKeyFields const& fields);
// Begins every pr_viewed_key of the organisation, however its name was typed.
std::string pr_viewed_org_prefix(std::string_view org_name);

std::string comment_preset_storage_key(std::string_view account_id);

} // namespace brinkel::cache
