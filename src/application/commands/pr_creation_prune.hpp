#pragma once

#include <span>
#include <string>
#include <vector>

#include "application/commands/pr_creation_attempt.hpp"
#include "support/monotonic_clock.hpp"

namespace brinkel {

struct PrunableAttempt {
    std::string attempt_id;
    MonotonicInstant created_at{};

    bool operator==(PrunableAttempt const&) const = default;
};

std::string const& attempt_id_of(PrCreationAttempt const& attempt);

// The attempts that may be dropped, in the order given: superseded or settled ones (neither
// submitting nor unknown) whose retry deadline, if any, is not after `now`.
std::vector<PrunableAttempt> collect_prunable_pr_creation_attempts(std::span<PrCreationAttempt const> attempts,
                                                                   MonotonicInstant now);

} // namespace brinkel
