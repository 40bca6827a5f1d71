#pragma once

// Deletions that reach every row of one family and organisation or workspace; the
// prefixes come from the family rows in cache_keys.hpp.

#include <string_view>

#include "infrastructure/cache/cache_manager.hpp"

namespace brinkel::cache {

// The organisation's pipeline lists, pipeline runs and build lists.
void invalidate_pipeline_cache(CacheManager& cache, std::string_view org_name);

// Every work item list of the workspace scope.
void invalidate_work_item_lists(CacheManager& cache, std::string_view account_id, std::string_view org_name,
                                std::string_view project_id);

// At sign-out of one organisation: every expiring row its name reaches. Rows folded into a
// workspace digest, and the account's persistent rows, stay. A failed deletion degrades
// the cache inside the manager and the rest still run.
void forget_organization_rows(CacheManager& cache, std::string_view org_name);

} // namespace brinkel::cache
