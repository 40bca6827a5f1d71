#pragma once

// Where the signed-in account's custom comment presets are kept.

#include <span>
#include <string_view>
#include <vector>

#include "domain/comment_preset.hpp"
#include "domain/comment_preset_rules.hpp"
#include "support/result.hpp"

namespace brinkel {

struct StoredCommentPresets {
    std::vector<CommentPreset> presets;
    bool persisted = false; // whether the list is really stored

    bool operator==(StoredCommentPresets const&) const = default;
};

class CommentPresetStore {
public:
    virtual ~CommentPresetStore() = default;
    virtual Result<StoredCommentPresets> load_comment_presets(std::string_view account_id) = 0;
    virtual Result<StoredCommentPresets> save_comment_presets(std::string_view account_id,
                                                              std::span<CommentPresetInput const> presets) = 0;
};

} // namespace brinkel
