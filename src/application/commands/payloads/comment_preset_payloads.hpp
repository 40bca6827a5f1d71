/*
 * Defines the JSON shape of a single comment preset and of the list that carries it. The list adds
 * to the presets the flags and the limit that apply to all of them, and each struct has a table
 * pairing its members with keys.
 */
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "support/json/record.hpp"

namespace brinkel::commands {

struct CommentPresetDto {
    std::string id;    // "builtin:" or "custom:" and the alias
    std::string alias; // "/" and the alias
    std::string name;
    std::string body;
    // Tells the two kinds apart without parsing the prefix of the id.
    bool built_in = false;

    bool operator==(CommentPresetDto const&) const = default;
};

struct CommentPresetListDto {
    std::vector<CommentPresetDto> presets;
    // Applies to the list as a whole, as can_customize does; a single preset has no such flag.
    bool persisted = false;
    bool can_customize = false;
    // An upper limit on custom presets, not a count of those present in the list.
    std::uint64_t max_custom_presets = 0;

    bool operator==(CommentPresetListDto const&) const = default;
};

} // namespace brinkel::commands

namespace brinkel::json {

template <>
struct RecordTraits<commands::CommentPresetDto> {
    using R = commands::CommentPresetDto;
    static constexpr std::string_view name = "CommentPresetDto";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::alias>("alias", Presence::required),
        field<&R::name>("name", Presence::required),
        field<&R::body>("body", Presence::required),
        field<&R::built_in>("builtIn", Presence::required),
    };
};

template <>
struct RecordTraits<commands::CommentPresetListDto> {
    using R = commands::CommentPresetListDto;
    static constexpr std::string_view name = "CommentPresetListDto";
    // All four are required, so an empty list still sends its flags and its limit.
    static constexpr auto fields = std::tuple{
        field<&R::presets>("presets", Presence::required),
        field<&R::persisted>("persisted", Presence::required),
        field<&R::can_customize>("canCustomize", Presence::required),
        field<&R::max_custom_presets>("maxCustomPresets", Presence::required),
    };
};

} // namespace brinkel::json
