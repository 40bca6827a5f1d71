#include "infrastructure/cache/review_progress_store.hpp"

#include "infrastructure/cache/cache_keys.hpp"
#include "support/rfc3339.hpp"

namespace brinkel::cache {

namespace {

std::string storage_key(ReviewProgressKey const& key)
{
    return PrViewedFamily::key({key.account_id, key.org, key.project, key.repo_id, key.pr_id, key.iteration_id});
}

std::optional<std::vector<std::string>> usable_paths(CachedEntry const& entry, std::uint32_t iteration_id)
{
    if (entry.expired)
        return std::nullopt;
    auto document = PrViewedFamily::decode(entry.payload);
    if (!document || document->schema_version != 1 || document->iteration_id != iteration_id)
        return std::nullopt;
    auto paths = normalize_viewed_paths(document->viewed_paths);
    if (!paths)
        return std::nullopt;
    return std::move(*paths);
}

} // namespace

Result<ViewedPaths> CacheReviewProgressStore::load_review_progress(ReviewProgressKey const& key)
{
    TRY(validate_review_progress_key(key));
    auto const cache_key = storage_key(key);
    auto entry = cache_->get(cache_key);
    // Without a usable record the empty list is what the cache holds, if it works: the flag
    // tells the front end whether marks will outlive this run, not whether a row exists,
    // or every untouched pull request would claim the cache is switched off.
    if (!entry)
        return ViewedPaths{{}, cache_->keeps_across_runs()};
    auto paths = usable_paths(*entry, key.iteration_id);
    if (!paths) {
        cache_->invalidate_key(cache_key);
        return ViewedPaths{{}, cache_->keeps_across_runs()};
    }
    return ViewedPaths{std::move(*paths), cache_->keeps_across_runs()};
}

Result<ViewedPaths> CacheReviewProgressStore::save_review_progress(ReviewProgressKey const& key,
                                                                  std::span<std::string const> paths)
{
    TRY(validate_review_progress_key(key));
    auto normal = TRY(normalize_viewed_paths(paths));
    if (!cache_->usable())
        return ViewedPaths{std::move(normal), false};
    ReviewProgressRecord document;
    document.iteration_id = key.iteration_id;
    document.viewed_paths = normal;
    document.updated_at = format_rfc3339_utc(std::chrono::time_point_cast<std::chrono::nanoseconds>(clock_->now()));
    auto const cache_key = storage_key(key);
    cache_->put(cache_key, key.org, PrViewedFamily::row.ttl_seconds, PrViewedFamily::encode(document));
    bool const persisted = cache_->get(cache_key).has_value() && cache_->keeps_across_runs();
    return ViewedPaths{std::move(normal), persisted};
}

} // namespace brinkel::cache
