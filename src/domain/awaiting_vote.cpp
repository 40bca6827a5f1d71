#include "domain/awaiting_vote.hpp"

#include <algorithm>

namespace brinkel {

bool awaits_vote_of(PullRequest const& pull_request, std::string_view user_id)
{
    return pull_request.status == PrStatus::active
           && std::ranges::any_of(pull_request.reviewers, [&](PrReviewer const& reviewer) {
                  return reviewer.id == user_id && reviewer.vote == ReviewerVote::no_vote;
              });
}

} // namespace brinkel
