#include "infrastructure/cache/cache_invalidation.hpp"

#include <string>

#include "infrastructure/cache/cache_keys.hpp"

namespace brinkel::cache {

void invalidate_pipeline_cache(CacheManager& cache, std::string_view org_name)
{
    std::string const org(org_name);
    cache.invalidate_prefix("pipeline:list:" + org + ":");
    cache.invalidate_prefix("build:runs:" + org + ":");
    cache.invalidate_prefix("build:list:" + org + ":");
}

void invalidate_work_item_lists(CacheManager& cache, std::string_view account_id, std::string_view org_name,
                                std::string_view project_id)
{
    cache.invalidate_prefix("work-item:list:v1:" + work_item_scope_digest(account_id, org_name, project_id) + ":");
}

} // namespace brinkel::cache
