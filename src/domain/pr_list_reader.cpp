/*
 * Gives two list operations a default that goes straight to the virtual list_pull_requests, so an
 * implementation overrides them only to do something different.
 */
#include "domain/pr_list_reader.hpp"

namespace brinkel {

Result<std::vector<PullRequest>> PrListReader::refresh_pull_requests(
    std::string_view org, std::string_view project, PrListFilter filter)
{
    return list_pull_requests(org, project, filter);
}

Result<std::unique_ptr<PullRequestListing const>> PrListReader::pull_request_listing(
    std::string_view org, std::string_view project, PrListFilter filter)
{
    return listing_of(TRY(list_pull_requests(org, project, filter)));
}

} // namespace brinkel
