#pragma once

// What the custom comment preset list accepts; every refusal is MAPPING_FAILED naming the
// broken rule.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/comment_preset.hpp"
#include "support/result.hpp"

namespace brinkel {

// One preset as the user typed it.
struct CommentPresetInput {
    std::string alias;
    std::string name;
    std::string body;
};

inline constexpr std::size_t max_comment_preset_alias_chars = 24;
inline constexpr std::size_t max_comment_preset_name_chars = 40;
inline constexpr std::size_t max_comment_preset_body_chars = 2000;

// The presets in input order with the alias without its "/" and in small letters, the name
// trimmed and the body's line breaks as LF. Applied to its own output it changes nothing.
Result<std::vector<CommentPreset>> validate_comment_presets(std::span<CommentPresetInput const> presets,
                                                            std::span<std::string_view const> built_in_aliases);

// The aliases of the four built-in presets, the ones every caller tests against.
std::vector<std::string_view> built_in_comment_preset_aliases();

} // namespace brinkel
