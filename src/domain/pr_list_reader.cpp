#include "domain/pr_list_reader.hpp"

namespace brinkel {

Result<std::vector<PullRequest>> PrListReader::refresh_pull_requests(
    std::string_view org, std::string_view project, PrListFilter filter)
{
    return list_pull_requests(org, project, filter);
}

} // namespace brinkel
