#pragma once

#include "domain/pr_creation.hpp"
#include "support/monotonic_clock.hpp"

namespace brinkel {

// A checked pair of branches that a creation request may use for less than 60 seconds.
// Its creation target is the context's scope and repository id and the two ref names.
struct PrCreationReadiness {
    PrCreationContext context;
    PrCreationBranch source_branch;
    PrCreationBranch target_branch;
    // Only the monotonic age decides expiry; the wall-clock expiry is for the front end.
    MonotonicInstant created_at{};

    bool operator==(PrCreationReadiness const&) const = default;
};

} // namespace brinkel
