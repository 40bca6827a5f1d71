/*
 * Decides whether a pull request still needs a user's vote, and counts those that do. Both
 * overloads go through one template, so full and summary records follow the same rule.
 */
#include "domain/awaiting_vote.hpp"

#include <algorithm>

namespace brinkel {

namespace {

template <class Record>
bool awaits(Record const& pull_request, std::string_view user_id)
{
    return pull_request.status == PrStatus::active
           && std::ranges::any_of(pull_request.reviewers, [&](auto const& reviewer) {
                  return reviewer.id == user_id && reviewer.vote == ReviewerVote::no_vote;
              });
}

} // namespace

bool awaits_vote_of(PullRequest const& pull_request, std::string_view user_id) { return awaits(pull_request, user_id); }

bool awaits_vote_of(PullRequestSummary const& pull_request, std::string_view user_id)
{
    return awaits(pull_request, user_id);
}

std::uint32_t count_prs_awaiting_review(std::vector<PullRequest> const& pull_requests, std::string_view user_id)
{
    // Without this, an empty id would match a reviewer whose own id is empty and count that pull
    // request.
    if (user_id.empty())
        return 0;
    std::uint32_t count = 0;
    for (auto const& pull_request : pull_requests)
        count += awaits_vote_of(pull_request, user_id) ? 1 : 0;
    return count;
}

} // namespace brinkel
