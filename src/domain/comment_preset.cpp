/*
 * Builds the listed form of comment presets. Built-in and custom presets both pass through
 * listed_preset, so the two kinds differ only in their id prefix and the built_in flag.
 */
#include "domain/comment_preset.hpp"

#include <utility>

namespace brinkel {

namespace {

CommentPresetEntry listed_preset(std::string_view id_prefix, std::string_view alias, std::string name,
                                 std::string body, bool built_in)
{
    CommentPresetEntry entry;
    // The prefix "builtin:" and the alias "nit" give the id "builtin:nit" and the listed alias
    // "/nit".
    entry.id.append(id_prefix).append(alias);
    entry.alias.append("/").append(alias);
    entry.name = std::move(name);
    entry.body = std::move(body);
    entry.built_in = built_in;
    return entry;
}

} // namespace

CommentPresetEntry comment_preset_entry_from_built_in(BuiltInCommentPreset const& preset)
{
    return listed_preset("builtin:", preset.alias, std::string(preset.name), std::string(preset.body), true);
}

std::vector<CommentPresetEntry> collect_custom_comment_presets(std::vector<CommentPreset> presets)
{
    std::vector<CommentPresetEntry> entries;
    entries.reserve(presets.size());
    // The vector is this function's own, so names and bodies can be moved out of it.
    for (auto& preset : presets)
        entries.push_back(listed_preset("custom:", preset.alias, std::move(preset.name), std::move(preset.body), false));
    return entries;
}

} // namespace brinkel
