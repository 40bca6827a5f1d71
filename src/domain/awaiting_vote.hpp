#pragma once

#include <string_view>

#include "domain/pull_request.hpp"

namespace brinkel {

// Awaiting the user's vote: an active pull request on which a reviewer whose id is the
// user's id byte for byte has not voted. The list, the sidebar count and the tray all
// ask this, so that their numbers agree.
bool awaits_vote_of(PullRequest const& pull_request, std::string_view user_id);

} // namespace brinkel
