/*
 * Sets an interface between code that completes pull requests and its callers; both calls report
 * failure through their Result.
 */
#pragma once

#include <cstdint>
#include <string_view>

#include "domain/pr_completion.hpp"
#include "support/result.hpp"

namespace brinkel {

// Whether a pull request may be completed, and its completion.
class PrCompleter {
public:
    virtual ~PrCompleter() = default;

    virtual Result<CompletionReadiness> get_completion_readiness(std::string_view org, std::string_view project,
        std::string_view repo_id, std::uint32_t pr_id, std::string_view expected_source_commit_id) = 0;
    // A successful Result need not mean merged: its completed field is false while an accepted
    // merge is pending.
    virtual Result<CompletionResult> complete_pull_request(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, CompletionOptions const& options) = 0;
};

} // namespace brinkel
