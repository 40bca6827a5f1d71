/*
 * Fetches pull request lists for a whole project or for one repository. Both look up the user only
 * when the filter needs one, and both hand the raw body to read_pull_request_list. The project
 * list is a single request, while the repository list is read page by page under one session and
 * returned only when complete.
 */
#include <unordered_set>

#include "infrastructure/ado/pull_requests/ado_pr_repository.hpp"
#include "infrastructure/ado/pull_requests/pr_mapping.hpp"
#include "infrastructure/ado/pull_requests/pr_urls.hpp"

namespace brinkel::ado {
namespace {

constexpr std::uint32_t max_pages = 100;
constexpr std::size_t max_repository_pull_requests = 10'000;

AppError pagination_incomplete() { return AppError::mapping_failed("repository PR pagination incomplete"); }

} // namespace

Result<std::vector<PullRequest>> AdoPrRepository::list_pull_requests(
    std::string_view org, std::string_view project, PrListFilter filter)
{
    std::string user_id;
    if (filter != PrListFilter::all)
        user_id = TRY(fetch_current_user_id(org));
    auto header = TRY(authorizer_->auth_authorization_header(org));
    auto const response = TRY(ado_send_with_retry(
        config_, ado_json_get_request(pr_project_list_url(org, project, filter, user_id), std::move(header))));
    return read_pull_request_list(org, response.body);
}

Result<std::vector<PullRequest>> AdoPrRepository::list_repository_pull_requests(
    std::string_view org, std::string_view project, std::string_view repo_id, PrListFilter filter)
{
    // One header and generation serve all pages. The generation is checked again around each
    // request, so pages from two sessions never mix in one result.
    auto const authorized = TRY(authorizer_->auth_authorize_request(org));
    std::string user_id;
    if (filter != PrListFilter::all)
        user_id = TRY(fetch_current_user_id(org));
    TRY(authorizer_->auth_check_session_generation(authorized.generation));

    std::unordered_set<std::uint32_t> seen;
    std::vector<PullRequest> results;
    std::uint64_t skip = 0;
    for (std::uint32_t page_number = 1;; ++page_number) {
        std::string url = pr_repository_page_url(org, project, repo_id, filter, user_id, skip);
        TRY(authorizer_->auth_check_session_generation(authorized.generation));
        auto const response = TRY(ado_send_with_retry(config_, ado_json_get_request(std::move(url), authorized.header)));
        auto page = TRY(read_pull_request_list(org, response.body));
        TRY(authorizer_->auth_check_session_generation(authorized.generation));
        // Only an empty page ends the list, a short one does not: 150 entries sent as 100 and 50
        // take a third request.
        if (page.empty())
            return results;
        skip += page.size();
        bool added = false;
        for (auto& pr : page) {
            if (!equals_ignoring_ascii_case(pr.repo_id, repo_id))
                return std::unexpected(AppError::mapping_failed("repository PR scope"));
            if (seen.insert(pr.id).second) {
                results.push_back(std::move(pr));
                added = true;
            }
        }
        // A page of nothing but known ids would mean no progress. A 100th page that still holds
        // entries also fails, as a cut list must not pass for a whole one.
        if (!added || results.size() > max_repository_pull_requests || page_number >= max_pages)
            return std::unexpected(pagination_incomplete());
    }
}

} // namespace brinkel::ado
