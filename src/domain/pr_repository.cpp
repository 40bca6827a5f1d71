#include "domain/pr_repository.hpp"

namespace brinkel {

Result<std::vector<PullRequest>> PrRepository::refresh_pull_requests(
    std::string_view org, std::string_view project, PrListFilter filter)
{
    return list_pull_requests(org, project, filter);
}

Status PrRepository::invalidate_pull_requests(std::string_view, std::optional<std::uint32_t>) { return {}; }

} // namespace brinkel
