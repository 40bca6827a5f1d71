#include "infrastructure/cache/cache_keys.hpp"

#include <array>

#include "domain/white_space.hpp"
#include "support/sha256.hpp"

namespace brinkel::cache {

namespace {

struct FamilyLifetime {
    std::string_view prefix;
    std::int64_t ttl_seconds;
};

// First match wins. "pr:detail:v2:" is shadowed by "pr:detail:", with the same lifetime.
constexpr std::array family_lifetimes{
    FamilyLifetime{"pr:list:", 60},
    FamilyLifetime{"pr:detail:", 120},
    FamilyLifetime{"pr:detail:v2:", 120},
    FamilyLifetime{"pr:viewed:v1:", review_progress_ttl_seconds},
    FamilyLifetime{"pr:diff:", 600},
    FamilyLifetime{"build:list:", 30},
    FamilyLifetime{"pipeline:list:", 30},
    FamilyLifetime{"build:runs:", 30},
    FamilyLifetime{"work-item:list:v1:", 60},
    FamilyLifetime{"work-item:meta:v1:", work_item_metadata_ttl_seconds},
    FamilyLifetime{"org:projects:", 86'400},
};

} // namespace

std::optional<std::int64_t> cache_ttl_for_key(std::string_view key)
{
    for (auto const& family : family_lifetimes) {
        if (key.starts_with(family.prefix))
            return family.ttl_seconds;
    }
    return std::nullopt;
}

void hex_encode_lower(std::span<std::uint8_t const> bytes, std::string& out)
{
    static constexpr char digits[] = "0123456789abcdef";
    out.reserve(out.size() + bytes.size() * 2);
    for (auto const byte : bytes) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0x0F]);
    }
}

std::string sha256_digest(std::string_view bytes)
{
    auto const digest = sha256(bytes);
    std::string text;
    hex_encode_lower(digest, text);
    return text;
}

std::string length_prefixed_fields(std::initializer_list<std::string_view> values)
{
    std::string out;
    for (auto const value : values) {
        auto length = static_cast<std::uint64_t>(value.size());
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
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return normal;
}

std::string repository_pins_key(std::string_view account_id, std::string_view org_id, std::string_view project_id)
{
    return "repository-pins:v1:" + sha256_digest(length_prefixed_fields({account_id, org_id, project_id}));
}

std::string work_item_scope_digest(std::string_view account_id, std::string_view org_name,
                                   std::string_view project_id)
{
    auto const org = organization_normal_form(org_name);
    return sha256_digest(length_prefixed_fields({account_id, org, project_id}));
}

std::string pr_viewed_key(PrViewedKeyFields const& fields)
{
    auto const org = organization_normal_form(fields.org);
    auto const pr_id = std::to_string(fields.pr_id);
    auto const iteration_id = std::to_string(fields.iteration_id);
    auto const scope =
        length_prefixed_fields({fields.account_id, org, fields.project, fields.repo_id, pr_id, iteration_id});
    return "pr:viewed:v1:" + sha256_digest(org) + ":" + sha256_digest(scope);
}

std::string pr_viewed_org_prefix(std::string_view org_name)
{
    return "pr:viewed:v1:" + sha256_digest(organization_normal_form(org_name)) + ":";
}

std::string comment_preset_storage_key(std::string_view account_id)
{
    return "comment:preset:v1:" + sha256_digest(length_prefixed_fields({account_id}));
}

} // namespace brinkel::cache
