#pragma once

#include <span>
#include <string>
#include <vector>

#include "application/usecase/pr_creation_attempt.hpp"
#include "support/monotonic_clock.hpp"

namespace brinkel {

struct PrCreationSessionMaps;

inline constexpr std::size_t kept_evictable_attempts = 31;

struct PrunableAttempt {
    std::string attempt_id;
    MonotonicInstant created_at{};

    bool operator==(PrunableAttempt const&) const = default;
};

std::string const& attempt_id_of(PrCreationAttempt const& attempt);

// Superseded or settled (neither submitting nor unknown), and no retry deadline after `now`.
bool is_prunable_pr_creation_attempt(PrCreationAttempt const& attempt, MonotonicInstant now);

// The attempts that may be dropped, in the order given.
std::vector<PrunableAttempt> collect_prunable_pr_creation_attempts(std::span<PrCreationAttempt const> attempts,
                                                                   MonotonicInstant now);

// Keeps the newest 31 prunable attempts; the index entries of every removed attempt go with
// it. The caller holds the store's lock.
void prune_pr_creation_sessions(PrCreationSessionMaps& maps, MonotonicInstant now);

} // namespace brinkel
