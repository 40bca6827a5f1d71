/*
 * Gives invalidate_pull_requests a default body that ignores its arguments and returns an empty
 * Status.
 */
#include "domain/pr_cache_invalidator.hpp"

namespace brinkel {

Status PrCacheInvalidator::invalidate_pull_requests(std::string_view, std::optional<std::uint32_t>) { return {}; }

} // namespace brinkel
