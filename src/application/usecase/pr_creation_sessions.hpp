#pragma once

// The in-memory records of the pull request creation flow: readinesses, attempts, the index
// from a consumed readiness to its attempt, and branch-search cursors. Never written to disk.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "application/usecase/pr_creation_attempt.hpp"
#include "domain/pr_creation_readiness.hpp"
#include "domain/repository_scope_dto.hpp"
#include "support/monotonic_clock.hpp"

namespace brinkel {

// What the next page of a branch search must agree with.
struct PrCreationCursor {
    RepositoryScopeDto scope;
    std::string repo_id; // as the command received it
    std::string search;
    std::string continuation_token;
    std::vector<std::string> seen_tokens; // oldest first
    std::uint64_t session_generation = 0;
    MonotonicInstant created_at{};
};

// The maps' keys are ids this program drew at random, so no one else chooses what collides.
struct PrCreationSessionMaps {
    std::unordered_map<std::string, PrCreationReadiness> readinesses;
    std::unordered_map<std::string, PrCreationAttempt> attempts;
    std::unordered_map<std::string, std::string> attempt_index; // readiness id → attempt id
    std::unordered_map<std::string, PrCreationCursor> cursors;
};

// Held only for work on the maps, never across a remote call.
struct PrCreationSessionStore {
    std::mutex mutex;
    PrCreationSessionMaps maps;
};

} // namespace brinkel
