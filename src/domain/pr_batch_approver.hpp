#pragma once

#include <cstdint>
#include <string_view>

#include "domain/pull_request.hpp"
#include "domain/reviewer_identity.hpp"
#include "support/result.hpp"

namespace brinkel {

// Approving several pull requests under one reviewer identity.
class PrBatchApprover {
public:
    virtual ~PrBatchApprover() = default;

    virtual Result<ReviewerIdentity> resolve_reviewer(
        std::string_view account_id, std::string_view org, std::string_view project) = 0;
    // Fails with ADO_UNAUTHORIZED once the sign-in behind the identity is no longer current.
    virtual Status verify_reviewer_session(ReviewerIdentity const& reviewer) = 0;
    virtual Result<PullRequest> get_pull_request_for_batch(
        ReviewerIdentity const& reviewer, std::string_view repo_id, std::uint32_t pr_id) = 0;
    virtual Status approve_pull_request(ReviewerIdentity const& reviewer, PullRequest const& pull_request) = 0;
};

} // namespace brinkel
