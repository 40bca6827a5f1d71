#pragma once

// The custom comment presets of one organisation, stored under `comment:preset:v1:`.
// Closed records: a key they do not declare fails the read.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "support/json/read_error.hpp"
#include "support/json/record.hpp"

namespace brinkel::cache {

struct CommentPreset {
    std::string alias; // stored without the leading slash
    std::string name;
    std::string body;
    bool operator==(CommentPreset const&) const = default;
};

struct CommentPresetRecord {
    std::uint8_t schema_version = 1;
    std::vector<CommentPreset> presets;
    std::string updated_at; // RFC 3339; kept as text, never interpreted here
    bool operator==(CommentPresetRecord const&) const = default;
};

std::string serialize_comment_preset_record(CommentPresetRecord const& document);
std::expected<CommentPresetRecord, json::ReadError> read_comment_preset_record(std::string_view text);

} // namespace brinkel::cache

namespace brinkel::json {

template <>
struct RecordTraits<cache::CommentPreset> {
    static constexpr std::string_view name = "CommentPreset";
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&cache::CommentPreset::alias>("alias", Presence::required),
        field<&cache::CommentPreset::name>("name", Presence::required),
        field<&cache::CommentPreset::body>("body", Presence::required),
    };
};

template <>
struct RecordTraits<cache::CommentPresetRecord> {
    static constexpr std::string_view name = "CommentPresetRecord";
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&cache::CommentPresetRecord::schema_version>("schemaVersion", Presence::required),
        field<&cache::CommentPresetRecord::presets>("presets", Presence::required),
        field<&cache::CommentPresetRecord::updated_at>("updatedAt", Presence::required),
    };
};

} // namespace brinkel::json
