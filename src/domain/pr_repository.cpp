/*
 * Supplies a default invalidation that ignores both arguments and returns a default-constructed
 * Status.
 */
#include "domain/pr_repository.hpp"

namespace brinkel {

Status PrRepository::invalidate_pull_requests(std::string_view, std::optional<std::uint32_t>) { return {}; }

} // namespace brinkel
