#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/repository_scope_dto.hpp"
#include "domain/pr_creation.hpp"
#include "support/result.hpp"

namespace brinkel {

// The creation flow's only way to Azure DevOps. Every answer is checked against what was
// asked; anything unexpected is refused rather than passed on. Shared between tasks.
class PrCreationRepository {
public:
    virtual ~PrCreationRepository() = default;

    virtual Result<PrCreationContext> load_repository(
        RepositoryScopeDto const& scope, std::string_view repository_id) = 0;
    // ADO_UNAUTHORIZED once the sign-in generation is no longer the context's.
    virtual Status check_session_epoch(PrCreationContext const& context) = 0;
    // One page of the branches whose names contain `search`.
    virtual Result<PrCreationBranchPage> search_branches(
        PrCreationContext const& context, std::string_view search, std::optional<std::string> continuation_token) = 0;
    // The branch of exactly this full ref name, or none.
    virtual Result<std::optional<PrCreationBranch>> find_branch(
        PrCreationContext const& context, std::string_view ref_name) = 0;
    virtual Result<std::vector<PrCreationPrRef>> list_active_pull_requests_for_refs(
        PrCreationContext const& context, std::string_view source_ref_name, std::string_view target_ref_name) = 0;
    // The commits of the source that the target lacks.
    virtual Result<std::uint32_t> compare_commits(
        PrCreationContext const& context, std::string_view source_commit_id, std::string_view target_commit_id) = 0;
    // Sent at most once; its failures are cases of the outcome.
    virtual PrCreationOutcome create_pull_request(
        PrCreationContext const& context, PrCreationRequest const& request) = 0;
};

} // namespace brinkel
