#pragma once

#include "application/commands/payloads/pr_completion_payloads.hpp"
#include "domain/pr_completion.hpp"

namespace brinkel::commands {

PolicyBlockerDto policy_blocker_dto_from_blocker(CompletionBlocker const& blocker);

// Consumes the readiness: its texts move into the payload.
CompletionReadinessDto completion_readiness_dto_from_readiness(CompletionReadiness readiness);

// "completed" only when the service completed it; an accepted completion is "queued"
// whatever the status says.
CompletionResultDto completion_result_dto_from_result(CompletionResult const& result);

} // namespace brinkel::commands
