#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "domain/pull_request.hpp"

namespace brinkel {

// The reviewer's own entry among the reviewers (the first whose id matches ignoring ASCII
// case), or null.
PrReviewer const* find_batch_reviewer(PullRequest const& pull_request, std::string_view reviewer_id);

// Why a batch must not approve this pull request for the reviewer; none: it may. The first
// of: not active, draft, already approved, no usable source commit.
std::optional<std::string> batch_item_skip_reason(PullRequest const& pull_request, std::string_view reviewer_id);

} // namespace brinkel
