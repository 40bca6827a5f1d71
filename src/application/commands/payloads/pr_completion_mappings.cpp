/*
 * Copies completion records of the domain into their payloads by position, so the values listed
 * here must keep the member order of the payload structs.
 */
#include "application/commands/payloads/pr_completion_mappings.hpp"

#include <utility>

#include "application/commands/payloads/list_helpers.hpp"
#include "support/rfc3339.hpp"

namespace brinkel::commands {

PolicyBlockerDto policy_blocker_dto_from_blocker(CompletionBlocker const& blocker)
{
    return {blocker.kind, blocker.policy_name, blocker.message};
}

CompletionReadinessDto completion_readiness_dto_from_readiness(CompletionReadiness readiness)
{
    // Braced values are evaluated left to right and only the commit id is moved out, so the
    // blockers and the check time are still intact when read.
    return {
        readiness.state,
        std::move(readiness.source_commit_id),
        collect_policy_blocker_dtos(readiness.blockers),
        format_rfc3339_utc(readiness.checked_at),
    };
}

CompletionResultDto completion_result_dto_from_result(CompletionResult const& result)
{
    return {
        result.pr_id,
        result.completed ? CompletionOutcome::completed : CompletionOutcome::queued,
        result.status,
        result.merge_status,
        result.merge_commit_id,
    };
}

} // namespace brinkel::commands
