#pragma once

// Comment presets: the four built-in ones and the user's own, as the preset commands list
// them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brinkel {

// A custom preset after validation; the alias is kept without its leading "/".
struct CommentPreset {
    std::string alias;
    std::string name;
    std::string body;

    bool operator==(CommentPreset const&) const = default;
};

// One preset as listed: `id` is "builtin:" or "custom:" and the alias, `alias` "/" and the alias.
struct CommentPresetEntry {
    std::string id;
    std::string alias;
    std::string name;
    std::string body;
    bool built_in = false;

    bool operator==(CommentPresetEntry const&) const = default;
};

inline constexpr std::uint64_t max_custom_comment_presets = 20;

// The custom presets in stored order, then the built-ins in table order.
struct CommentPresetList {
    std::vector<CommentPresetEntry> presets;
    bool persisted = false;
    bool can_customize = false; // false without a signed-in account
    std::uint64_t max_custom_presets = max_custom_comment_presets;

    bool operator==(CommentPresetList const&) const = default;
};

struct BuiltInCommentPreset {
    std::string_view alias;
    std::string_view name;
    std::string_view body;
};

// The last three bodies end with a blank, so the user types straight after the label.
inline constexpr std::array<BuiltInCommentPreset, 4> built_in_comment_presets{{
    {"lgtm", "LGTM", "LGTM 👍"},
    {"nit", "Nit", "Nit: "},
    {"question", "질문", "질문: "},
    {"suggestion", "제안", "제안: "},
}};

CommentPresetEntry comment_preset_entry_from_built_in(BuiltInCommentPreset const& preset);

// Each stored preset, in order, as a listed custom preset.
std::vector<CommentPresetEntry> collect_custom_comment_presets(std::vector<CommentPreset> presets);

} // namespace brinkel
