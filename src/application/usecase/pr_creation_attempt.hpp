#pragma once

// The record of one pull request creation request, kept so that an outcome the server did
// not confirm can be inspected later instead of being sent again.

#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "domain/pr_creation.hpp"
#include "domain/pr_creation_enums.hpp"
#include "domain/pr_creation_readiness.hpp"
#include "support/monotonic_clock.hpp"
#include "support/result.hpp"
#include "support/utc_instant.hpp"

namespace brinkel {

// A failure of the creation flow: a catalogue error, or one of the flow's own refusals. The
// commands turn it into the front end's error record.
using PrCreationFailure = std::variant<AppError, PrCreationRefusal>;
template <class T>
using PrCreationResult = Fallible<T, PrCreationFailure>;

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
    PrCreationFailure error;
    bool operator==(PrCreationRejectedState const&) const = default;
};
// Not sent, or a check before sending failed.
struct PrCreationNotSentState {
    std::string attempt_id;
    PrCreationFailure error;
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
    // The latest other readiness answered with this attempt; only it keeps an index entry,
    // so that linking never grows the index without bound.
    std::optional<std::string> linked_readiness_id;

    bool operator==(PrCreationAttempt const&) const = default;
};

} // namespace brinkel
