#pragma once

// The record of one pull request creation request, kept so that an outcome the server did
// not confirm can be inspected later instead of being sent again.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application/commands/command_error.hpp"
#include "domain/pr_creation.hpp"
#include "domain/pr_creation_readiness.hpp"
#include "support/monotonic_clock.hpp"
#include "support/utc_instant.hpp"

namespace brinkel {

// Stored before any remote call.
struct PrCreationSubmitting {
    std::string attempt_id;
    bool operator==(PrCreationSubmitting const&) const = default;
};
struct PrCreationCreatedState {
    std::string attempt_id;
    PrCreationPrRef pr;
    bool refresh_required = false; // the pull request cache could not be dropped
    bool operator==(PrCreationCreatedState const&) const = default;
};
struct PrCreationExistingState {
    std::string attempt_id;
    std::vector<PrCreationPrRef> prs;
    bool operator==(PrCreationExistingState const&) const = default;
};
// The request may have been carried out although the answer did not show it.
struct PrCreationUnknownState {
    std::string attempt_id;
    std::optional<UtcInstant> checked_at; // the last inspection that found nothing
    bool no_match_observed = false;       // no proof that creation failed
    bool operator==(PrCreationUnknownState const&) const = default;
};
struct PrCreationRejectedState {
    std::string attempt_id;
    CommandError error;
    bool operator==(PrCreationRejectedState const&) const = default;
};
// Not sent, or a check before sending failed.
struct PrCreationNotSentState {
    std::string attempt_id;
    CommandError error;
    bool operator==(PrCreationNotSentState const&) const = default;
};

using PrCreationAttemptState = std::variant<PrCreationSubmitting, PrCreationCreatedState, PrCreationExistingState,
    PrCreationUnknownState, PrCreationRejectedState, PrCreationNotSentState>;

struct PrCreationAttempt {
    PrCreationReadiness readiness; // the readiness this attempt consumed
    PrCreationAttemptState state;
    MonotonicInstant created_at{}; // orders pruning
    std::optional<MonotonicInstant> retry_deadline; // only after a rate-limited rejection
    bool superseded = false; // an unknown attempt replaced by a new readiness

    bool operator==(PrCreationAttempt const&) const = default;
};

} // namespace brinkel
