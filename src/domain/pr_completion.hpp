#pragma once

// Whether a pull request can be completed now, and the completion itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/pr_repository_enums.hpp"
#include "domain/pull_request_enums.hpp"
#include "support/utc_instant.hpp"

namespace brinkel {

struct CompletionBlocker {
    PolicyBlockerKind kind = PolicyBlockerKind::unavailable;
    std::optional<std::string> policy_name; // only for blockers from a policy evaluation
    std::string message;

    bool operator==(CompletionBlocker const&) const = default;
};

struct CompletionReadiness {
    CompletionReadinessState state = CompletionReadinessState::unknown;
    std::optional<std::string> source_commit_id; // as read in this check
    std::vector<CompletionBlocker> blockers;     // empty exactly when ready
    UtcInstant checked_at{};

    bool operator==(CompletionReadiness const&) const = default;
};

struct CompletionOptions {
    // The source commit the user saw; the service refuses the merge once the source moved on.
    std::string expected_source_commit_id;
    MergeStrategy merge_strategy = MergeStrategy::no_fast_forward;
    bool delete_source_branch = false;
    bool transition_work_items = false;

    bool operator==(CompletionOptions const&) const = default;
};

struct CompletionResult {
    std::uint32_t pr_id = 0; // as asked, not as answered
    bool completed = false;  // false: accepted, the merge still pending
    PrStatus status = PrStatus::active;
    PrMergeStatus merge_status = PrMergeStatus::not_set;
    std::optional<std::string> merge_commit_id;

    bool operator==(CompletionResult const&) const = default;
};

} // namespace brinkel
