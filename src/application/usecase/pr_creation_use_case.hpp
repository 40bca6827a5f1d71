/*
 * Declares the use case behind creating a pull request, with its limits and result types. A caller
 * may page through branches, then prepares a target and gets a readiness, the pull requests
 * already there or a blocking reason. The readiness id is submitted with title and description; an
 * unknown outcome is inspected, and once no match was seen, a retry prepares the same target anew.
 * One instance has to serve the whole sequence, since the ids lead into its own in-memory session
 * store.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "application/usecase/pr_creation_attempt.hpp"
#include "application/usecase/pr_creation_sessions.hpp"
#include "domain/current_account_reader.hpp"
#include "domain/pr_cache_invalidator.hpp"
#include "domain/pr_creation_repository.hpp"
#include "domain/pr_creation_rules.hpp"
#include "support/monotonic_clock.hpp"
#include "support/utc_instant.hpp"
#include "support/wall_clock.hpp"

namespace brinkel {

// Used both for the expiry told to the caller and for the check on submission, so the two stay in
// step.
inline constexpr std::int64_t readiness_lifetime_secs = 60;
inline constexpr std::size_t readiness_cap = 32;
inline constexpr std::int64_t cursor_lifetime_secs = 300;
inline constexpr std::size_t cursor_cap = 127;
inline constexpr std::size_t cursor_chain_limit = 100;
// Counts index entries, of which one attempt can have two: the readiness that created it and the
// latest one linked to it.
inline constexpr std::size_t attempt_index_limit = 1'024;
inline constexpr std::size_t unresolved_attempt_limit = 32;
inline constexpr std::uint64_t longest_retry_hold_secs = 86'400;
inline constexpr std::uint64_t default_retry_hold_secs = 30;

struct PrCreationTarget {
    RepositoryScopeDto scope;
    std::string repo_id;
    std::string source_ref; // full ref names
    std::string target_ref;
};

struct PrCreationReady {
    std::string readiness_id;
    UtcInstant expires_at;
    // A copy for the caller. Submission takes the id and reads the stored readiness, so changes
    // made here have no effect on it.
    PrCreationReadiness readiness;
    // At least 1 in a preparation's result, since 0 is reported as no_new_commits.
    std::uint32_t ahead_count = 0;
};
struct PrCreationExisting {
    std::vector<PrCreationPrRef> prs;
};
struct PrCreationBlocked {
    PrCreationBlockedReason reason = PrCreationBlockedReason::same_ref;
};
using PrCreationPreparation = std::variant<PrCreationReady, PrCreationExisting, PrCreationBlocked>;

PrCreationPreparation make_pr_creation_blocked(PrCreationBlockedReason reason);

// The seven texts of what would be created (scope, repository id, both ref names), byte for byte.
bool pr_creation_ids_equal(PrCreationReadiness const& a, PrCreationReadiness const& b);

struct PrCreationBranchResults {
    std::vector<PrCreationBranch> branches;
    // Absent when no further page was offered; otherwise an id to pass back with the same scope,
    // repository and search text.
    std::optional<std::string> next_cursor;
};

enum class PrCreationLookupBy : std::uint8_t { readiness, attempt };

// The pull request creation flow: preparation into a readiness that lives 60 seconds, at most
// one creation request per readiness and per live target, and attempts whose unconfirmed
// outcome is inspected rather than sent again. The store's lock is never held across a
// remote call.
class PrCreationUseCase {
public:
    PrCreationUseCase(std::shared_ptr<CurrentAccountReader> accounts, std::shared_ptr<PrCreationRepository> creation,
                      std::shared_ptr<PrCacheInvalidator> pull_requests, std::shared_ptr<MonotonicClock const> monotonic,
                      std::shared_ptr<WallClock const> wall);

    PrCreationResult<void> verify_pr_creation_scope_account(RepositoryScopeDto const& scope);
    PrCreationResult<PrCreationContext> load_pr_creation_context(RepositoryScopeDto const& scope,
                                                                 std::string_view repo_id);

    PrCreationResult<PrCreationPreparation> prepare_pr_creation_readiness(PrCreationTarget const& target);
    PrCreationResult<PrCreationBranchResults> search_pr_creation_branches(RepositoryScopeDto const& scope,
        std::string const& repo_id, std::string const& search, std::optional<std::string> const& cursor);
    PrCreationResult<PrCreationAttemptState> submit_pr_creation_attempt(RepositoryScopeDto const& scope,
        std::string const& readiness_id, std::string_view title, std::string_view description);
    // Can change the stored attempt: an unknown outcome is looked up remotely and updated, while
    // other states are returned as stored.
    PrCreationResult<PrCreationAttemptState> inspect_pr_creation_session(RepositoryScopeDto const& scope,
                                                                         PrCreationLookupBy by, std::string const& id);
    PrCreationResult<PrCreationPreparation> retry_preparation(RepositoryScopeDto const& scope,
                                                              std::string const& attempt_id);

    // For tests that look at what the flow keeps.
    PrCreationSessionStore& sessions() { return sessions_; }

private:
    // Carries the outcome out of the unlocked part, so that submit_pr_creation_attempt can store
    // state and hold under one lock.
    struct Sent {
        PrCreationAttemptState state;
        std::optional<std::uint64_t> hold_secs; // set after a rate-limited rejection
    };
    // Fills attempt_id and snapshot just when it stores a new attempt. The caller must pass an
    // empty attempt_id, because its staying empty means that nothing is to be sent.
    PrCreationResult<PrCreationAttemptState> start_attempt(RepositoryScopeDto const& scope,
        std::string const& readiness_id, std::string& attempt_id, PrCreationReadiness& snapshot);
    PrCreationResult<Sent> send_attempt(RepositoryScopeDto const& scope, std::string const& attempt_id,
                                        PrCreationReadiness const& snapshot, PrText const& text);
    bool invalidate(RepositoryScopeDto const& scope);
    bool older_than(MonotonicInstant since, std::int64_t secs) const;

    std::shared_ptr<CurrentAccountReader> accounts_;
    std::shared_ptr<PrCreationRepository> creation_;
    std::shared_ptr<PrCacheInvalidator> pull_requests_;
    // Ages and retry deadlines are measured on this clock; wall_ supplies the times that are
    // handed to callers.
    std::shared_ptr<MonotonicClock const> monotonic_;
    std::shared_ptr<WallClock const> wall_;
    PrCreationSessionStore sessions_;
};

std::shared_ptr<PrCreationUseCase> new_pr_creation_service(std::shared_ptr<CurrentAccountReader> accounts,
    std::shared_ptr<PrCreationRepository> creation, std::shared_ptr<PrCacheInvalidator> pull_requests,
    std::shared_ptr<MonotonicClock const> monotonic, std::shared_ptr<WallClock const> wall);

} // namespace brinkel
