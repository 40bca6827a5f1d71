#pragma once

// The comment presets kept on the cache handle. A stored list that is damaged, outdated
// or breaks the preset rules is deleted on its first read.

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "domain/comment_preset_store.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "support/result.hpp"
#include "support/wall_clock.hpp"

namespace brinkel::cache {

class CacheCommentPresetStore final : public CommentPresetStore {
public:
    CacheCommentPresetStore(std::shared_ptr<CacheManager> cache, std::shared_ptr<WallClock const> clock)
        : cache_(std::move(cache)), clock_(std::move(clock))
    {
    }

    Result<StoredCommentPresets> load_comment_presets(std::string_view account_id) override;
    // With the cache switched off or degraded the presets are answered, not persisted.
    Result<StoredCommentPresets> save_comment_presets(std::string_view account_id,
                                                      std::span<CommentPresetInput const> presets) override;

private:
    std::shared_ptr<CacheManager> cache_;
    std::shared_ptr<WallClock const> clock_;
};

} // namespace brinkel::cache
