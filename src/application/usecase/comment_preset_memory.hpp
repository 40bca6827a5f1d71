#pragma once

#include "support/result.hpp"

namespace brinkel {

// The two things the settings need of the in-memory comment presets: loading them before
// the cache files go away, and forgetting them when the whole cache is cleared. The
// settings service holds none (a null pointer) while the program has no preset memory.
class CommentPresetMemory {
public:
    virtual ~CommentPresetMemory() = default;

    // Loads the signed-in account's presets into memory; the presets themselves are not
    // needed here.
    virtual Status fetch_comment_presets() = 0;
    // Forgets every account's presets.
    virtual void clear_comment_preset_cache() = 0;
};

} // namespace brinkel
