/*
 * Selects the creation attempts that can be dropped, in a single pass that skips those still open
 * or still waiting for their retry deadline.
 */
#include "application/commands/pr_creation_prune.hpp"

#include <variant>

namespace brinkel {

namespace {

bool may_still_change(PrCreationAttempt const& attempt)
{
    // Tested before the state, so an unknown attempt that was replaced counts as finished.
    if (attempt.superseded)
        return false;
    return std::holds_alternative<PrCreationSubmitting>(attempt.state)
        || std::holds_alternative<PrCreationUnknownState>(attempt.state);
}

} // namespace

std::string const& attempt_id_of(PrCreationAttempt const& attempt)
{
    return std::visit([](auto const& state) -> std::string const& { return state.attempt_id; }, attempt.state);
}

std::vector<PrunableAttempt> collect_prunable_pr_creation_attempts(std::span<PrCreationAttempt const> attempts,
                                                                   MonotonicInstant now)
{
    std::vector<PrunableAttempt> prunable;
    for (auto const& attempt : attempts) {
        if (may_still_change(attempt))
            continue;
        // With a deadline of 100, the attempt is kept at 99 and prunable at 100.
        if (attempt.retry_deadline && *attempt.retry_deadline > now)
            continue;
        prunable.push_back({attempt_id_of(attempt), attempt.created_at});
    }
    return prunable;
}

} // namespace brinkel
