#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "domain/pr_repository_enums.hpp"
#include "domain/pull_request.hpp"
#include "domain/pull_request_listing.hpp"
#include "support/result.hpp"

namespace brinkel {

// The pull request lists: what the list views and the sidebar count read.
class PrListReader {
public:
    virtual ~PrListReader() = default;

    // The active pull requests of one repository, in the service's order, without repeats.
    virtual Result<std::vector<PullRequest>> list_repository_pull_requests(
        std::string_view org, std::string_view project, std::string_view repo_id, PrListFilter filter) = 0;
    virtual Result<std::vector<PullRequest>> list_pull_requests(
        std::string_view org, std::string_view project, PrListFilter filter) = 0;
    // Bypasses whatever a decorator keeps; by default a plain list.
    virtual Result<std::vector<PullRequest>> refresh_pull_requests(
        std::string_view org, std::string_view project, PrListFilter filter);
    // The same list as the list views read it; by default the records above.
    virtual Result<std::unique_ptr<PullRequestListing const>> pull_request_listing(
        std::string_view org, std::string_view project, PrListFilter filter);
};

} // namespace brinkel
