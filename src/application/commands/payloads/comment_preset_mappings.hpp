/*
 * Declares the preset conversions apart from the DTOs, so code needing only the JSON shape does
 * not include the domain header.
 */
#pragma once

#include "application/commands/payloads/comment_preset_payloads.hpp"
#include "domain/comment_preset.hpp"

namespace brinkel::commands {

CommentPresetDto comment_preset_dto_from_entry(CommentPresetEntry const& entry);
CommentPresetDto comment_preset_dto_from_built_in(BuiltInCommentPreset const& preset);

CommentPresetListDto comment_preset_list_dto_from_list(CommentPresetList const& list);

} // namespace brinkel::commands
