/*
 * Family rows are turned into key prefixes or whole keys and handed to the cache manager for
 * deletion, through the same helpers that several key builders use.
 */
#include "infrastructure/cache/cache_invalidation.hpp"

#include <string>

#include "infrastructure/cache/cache_keys.hpp"

namespace brinkel::cache {

void invalidate_pipeline_cache(CacheManager& cache, std::string_view org_name)
{
    // The dereference relies on these three families being reached by organisation name or its
    // digest; for other kinds organization_key_prefix returns nothing.
    for (auto const& row : {PipelineListFamily::row, BuildRunsFamily::row, BuildListFamily::row})
        cache.invalidate_prefix(*organization_key_prefix(row, org_name));
}

void invalidate_work_item_lists(CacheManager& cache, std::string_view account_id, std::string_view org_name,
                                std::string_view project_id)
{
    cache.invalidate_prefix(std::string(WorkItemListFamily::row.prefix)
                            + work_item_scope_digest(account_id, org_name, project_id) + ":");
}

void forget_organization_rows(CacheManager& cache, std::string_view org_name)
{
    for (auto const& row : cache_family_rows) {
        if (row.storage != FamilyStorage::expiring)
            continue;
        auto const reach = organization_key_prefix(row, org_name);
        if (!reach)
            continue;
        // A whole key has no closing colon, so used as a prefix "acme" would also delete the row
        // of "acme2".
        if (row.org_reach == OrgReach::whole_key)
            cache.invalidate_key(*reach);
        else
            cache.invalidate_prefix(*reach);
    }
}

} // namespace brinkel::cache
