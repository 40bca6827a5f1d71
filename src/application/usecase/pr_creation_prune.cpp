/*
 * Limits how many finished creation attempts stay in memory. An attempt may go once it is settled
 * or superseded and its retry hold has run out; unsuperseded submitting and unknown ones stay,
 * however many there are. Pruning works on the shared session maps under the caller's lock, and
 * index entries leave together with their attempts, so no readiness id is left pointing at a
 * removed one.
 */
#include "application/usecase/pr_creation_prune.hpp"

#include <algorithm>
#include <unordered_set>
#include <variant>

#include "application/usecase/pr_creation_sessions.hpp"

namespace brinkel {

namespace {

bool may_still_change(PrCreationAttempt const& attempt)
{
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

bool is_prunable_pr_creation_attempt(PrCreationAttempt const& attempt, MonotonicInstant now)
{
    if (may_still_change(attempt))
        return false;
    return !attempt.retry_deadline || *attempt.retry_deadline <= now;
}

std::vector<PrunableAttempt> collect_prunable_pr_creation_attempts(std::span<PrCreationAttempt const> attempts,
                                                                   MonotonicInstant now)
{
    std::vector<PrunableAttempt> prunable;
    for (auto const& attempt : attempts) {
        if (is_prunable_pr_creation_attempt(attempt, now))
            prunable.push_back({attempt_id_of(attempt), attempt.created_at});
    }
    return prunable;
}

void prune_pr_creation_sessions(PrCreationSessionMaps& maps, MonotonicInstant now)
{
    std::vector<PrunableAttempt> prunable;
    for (auto const& [id, attempt] : maps.attempts) {
        if (is_prunable_pr_creation_attempt(attempt, now))
            prunable.push_back({id, attempt.created_at});
    }
    if (prunable.size() <= kept_evictable_attempts)
        return;
    std::ranges::sort(prunable, {}, &PrunableAttempt::created_at);
    std::unordered_set<std::string> removed;
    // The oldest come first after sorting: with 34 prunable attempts, i takes 0, 1 and 2, and 31
    // remain. Adding on the left avoids the wrap-around an unsigned subtraction could cause.
    for (std::size_t i = 0; i + kept_evictable_attempts < prunable.size(); ++i) {
        maps.attempts.erase(prunable[i].attempt_id);
        removed.insert(prunable[i].attempt_id);
    }
    std::erase_if(maps.attempt_index, [&](auto const& entry) { return removed.contains(entry.second); });
}

} // namespace brinkel
