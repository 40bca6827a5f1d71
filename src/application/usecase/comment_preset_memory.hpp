#pragma once

#include <optional>
#include <string_view>

#include "domain/comment_preset.hpp"
#include "support/result.hpp"

namespace brinkel {

// What the settings need of the in-memory comment presets: loading them before the cache
// files go away, and forgetting them when the whole cache is cleared. The settings service
// holds none (a null pointer) when it has no preset memory to keep in step.
class CommentPresetMemory {
public:
    virtual ~CommentPresetMemory() = default;

    // The signed-in account's presets; reading them from the cache database also keeps a
    // copy in memory.
    virtual Result<CommentPresetList> fetch_comment_presets() = 0;
    // One account's presets, or every account's.
    virtual void clear_comment_preset_cache(std::optional<std::string_view> account_id) = 0;
};

} // namespace brinkel
