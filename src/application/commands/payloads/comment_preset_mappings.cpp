/*
 * Maps comment presets to DTOs. A built-in preset is first turned into an ordinary entry, so both
 * kinds pass through one conversion.
 */
#include "application/commands/payloads/comment_preset_mappings.hpp"

namespace brinkel::commands {

CommentPresetDto comment_preset_dto_from_entry(CommentPresetEntry const& entry)
{
    // The values are positional and the first four go to string members, so a swapped pair would
    // still compile; keep them in the struct's order.
    return {entry.id, entry.alias, entry.name, entry.body, entry.built_in};
}

CommentPresetDto comment_preset_dto_from_built_in(BuiltInCommentPreset const& preset)
{
    return comment_preset_dto_from_entry(comment_preset_entry_from_built_in(preset));
}

CommentPresetListDto comment_preset_list_dto_from_list(CommentPresetList const& list)
{
    CommentPresetListDto dto;
    dto.presets.reserve(list.presets.size());
    for (auto const& entry : list.presets)
        dto.presets.push_back(comment_preset_dto_from_entry(entry));
    dto.persisted = list.persisted;
    dto.can_customize = list.can_customize;
    dto.max_custom_presets = list.max_custom_presets;
    return dto;
}

} // namespace brinkel::commands
