#pragma once

// The viewed files of a pull request iteration, kept on the cache handle
// for 90 days after the last save. A stored list that is damaged, of another iteration or
// breaks the path rules is deleted on its first read.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "domain/review_progress_rules.hpp"
#include "domain/review_progress_store.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "support/result.hpp"
#include "support/wall_clock.hpp"

namespace brinkel::cache {

using brinkel::ReviewProgressStore;
using brinkel::ViewedPaths;

class CacheReviewProgressStore final : public ReviewProgressStore {
public:
    CacheReviewProgressStore(std::shared_ptr<CacheManager> cache, std::shared_ptr<WallClock const> clock)
        : cache_(std::move(cache)), clock_(std::move(clock))
    {
    }

    Result<ViewedPaths> load_review_progress(ReviewProgressKey const& key) override;
    Result<ViewedPaths> save_review_progress(ReviewProgressKey const& key, std::span<std::string const> paths) override;

private:
    std::shared_ptr<CacheManager> cache_;
    std::shared_ptr<WallClock const> clock_;
};

} // namespace brinkel::cache
