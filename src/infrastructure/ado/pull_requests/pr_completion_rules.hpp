#pragma once

// The verdicts of the completion readiness check and of a completion answer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "domain/pr_completion.hpp"
#include "domain/pull_request.hpp"
#include "infrastructure/ado/policy_records.hpp"
#include "support/result.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::ado {

inline constexpr std::size_t max_policy_evaluations = 200;
inline constexpr std::size_t max_policy_name_characters = 120;

// The one blocker the pull request itself gives, or none when the policies decide.
std::optional<CompletionReadiness> readiness_from_pull_request(
    PullRequest const& pull_request, std::string_view expected_source_commit_id, UtcInstant now);

// The policies could not be judged.
CompletionReadiness unknown_readiness(std::optional<std::string> source_commit_id, UtcInstant now);

// Rejected policies block; else unknown ones leave it open; else running ones wait.
CompletionReadiness readiness_from_evaluations(std::span<PolicyEvaluation const> evaluations,
                                               std::optional<std::string> source_commit_id, UtcInstant now);

// What became of a completion request, judged from the pull request read afterwards;
// `after_rejection` when it was read again after a 400.
Result<CompletionResult> evaluate_completion_response(std::uint32_t pr_id, PullRequest const& pull_request,
                                                      bool after_rejection);

} // namespace brinkel::ado
