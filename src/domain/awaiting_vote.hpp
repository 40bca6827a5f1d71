#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "domain/pull_request.hpp"
#include "domain/pull_request_listing.hpp"

namespace brinkel {

// Awaiting the user's vote: an active pull request on which a reviewer whose id is the
// user's id byte for byte has not voted. The list, the sidebar count and the tray all
// ask this, so that their numbers agree.
bool awaits_vote_of(PullRequest const& pull_request, std::string_view user_id);
bool awaits_vote_of(PullRequestSummary const& pull_request, std::string_view user_id);

// The badge's number: how many of them await the user; nobody (an empty id) awaits none.
std::uint32_t count_prs_awaiting_review(std::vector<PullRequest> const& pull_requests, std::string_view user_id);

} // namespace brinkel
