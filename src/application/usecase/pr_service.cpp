/*
 * Lists a project's pull requests for the signed-in user and counts the active ones and those
 * awaiting that user's vote. The list and refresh calls hand a lambda to fetch_for_user, which
 * checks the scope, runs the lambda and then asks for the account id. sidebar_summary asks for the
 * account first, because its counting needs the id. read_lists_ahead calls the list for three
 * filters through a runner its caller supplies.
 */
#include "application/usecase/pr_service.hpp"

#include <chrono>
#include <utility>

#include "application/usecase/auth_use_cases.hpp"
#include "application/usecase/input_checks.hpp"
#include "domain/awaiting_vote.hpp"

namespace brinkel {

PrService::PrService(std::shared_ptr<PrListReader> repository, std::shared_ptr<CurrentAccountReader> accounts,
                     std::shared_ptr<WallClock const> clock)
    : repository_(std::move(repository)), accounts_(std::move(accounts)), clock_(std::move(clock))
{
}

std::shared_ptr<PrService> new_pr_service(std::shared_ptr<PrListReader> repository,
                                          std::shared_ptr<CurrentAccountReader> accounts,
                                          std::shared_ptr<WallClock const> clock)
{
    if (!clock)
        clock = std::make_shared<SystemWallClock>();
    return std::make_shared<PrService>(std::move(repository), std::move(accounts), std::move(clock));
}

Result<std::string> PrService::signed_in_user_id()
{
    return signed_in_account_id(*accounts_);
}

// fetch runs at most once and before this returns, so the callers' lambdas can capture their
// arguments by reference.
Result<SignedInPullRequests> PrService::fetch_for_user(
    std::string_view org, std::string_view project,
    std::function<Result<std::unique_ptr<PullRequestListing const>>()> const& fetch)
{
    TRY(require_not_blank(org, "org"));
    TRY(require_not_blank(project, "project"));
    auto pull_requests = TRY(fetch());
    auto user_id = TRY(signed_in_user_id());
    return SignedInPullRequests{std::move(pull_requests), std::move(user_id)};
}

Result<SignedInPullRequests> PrService::list_pull_requests(
    std::string_view org, std::string_view project, PrListFilter filter)
{
    return fetch_for_user(org, project, [&] { return repository_->pull_request_listing(org, project, filter); });
}

Result<SignedInPullRequests> PrService::refresh_pull_requests(
    std::string_view org, std::string_view project, PrListFilter filter)
{
    // The return type is spelled out because TRY can return an error from inside the lambda, which
    // need not have the type of the final return.
    return fetch_for_user(org, project, [&]() -> Result<std::unique_ptr<PullRequestListing const>> {
        return listing_of(TRY(repository_->refresh_pull_requests(org, project, filter)));
    });
}

Result<PrSidebarCounts> PrService::sidebar_summary(std::string_view org, std::string_view project)
{
    // With nobody signed in and a blank org, the answer is therefore the account error, not the
    // argument error.
    std::string const my_id = TRY(signed_in_user_id());
    TRY(require_not_blank(org, "org"));
    TRY(require_not_blank(project, "project"));
    TRY(require_not_blank(my_id, "my_id"));
    auto const pull_requests = TRY(repository_->pull_request_listing(org, project, PrListFilter::all));
    PrSidebarCounts counts;
    pull_requests->for_each([&](PullRequestSummary const& pull_request) {
        // The stored list may hold pull requests in other states. Of three entries, two active and
        // one of those awaiting the vote, the counts are 2 and 1; awaiting_my_vote cannot exceed
        // total_active.
        if (pull_request.status != PrStatus::active)
            return;
        ++counts.total_active;
        if (awaits_vote_of(pull_request, my_id))
            ++counts.awaiting_my_vote;
    });
    // This is the time of counting, even when the list itself was stored earlier.
    counts.counted_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(clock_->now());
    return counts;
}

void read_lists_ahead(std::shared_ptr<PrService> const& service, std::string const& org, std::string const& project,
                      std::function<void(std::function<void()>)> const& run)
{
    // Each task copies the shared pointer and both strings, so it may run after this function has
    // returned and keeps the service alive until then. Errors are dropped, as nobody waits for
    // these results.
    for (PrListFilter const filter : {PrListFilter::assigned, PrListFilter::created, PrListFilter::all})
        run([service, org, project, filter] { (void)service->list_pull_requests(org, project, filter); });
}

} // namespace brinkel
