/*
 * Declares the entry points for working on one pull request, all with the same signature: they
 * take the call and return either the answer as JSON text or a failure.
 */
#pragma once

#include "application/commands/command_call.hpp"

namespace brinkel {

// The pull request review commands: detail, files, diff, discussion, vote, completion and
// review progress.
CommandOutcome get_pull_request_command(CommandCall const& call);
CommandOutcome get_pull_request_fresh_command(CommandCall const& call);
CommandOutcome get_pull_request_files_command(CommandCall const& call);
CommandOutcome get_pull_request_diff_command(CommandCall const& call);
CommandOutcome list_pr_threads_command(CommandCall const& call);
// Answers JSON null on success, as the reply below does.
CommandOutcome comment_pull_request_command(CommandCall const& call);
CommandOutcome reply_pr_thread_command(CommandCall const& call);
CommandOutcome vote_pull_request_command(CommandCall const& call);
CommandOutcome get_pr_completion_readiness_command(CommandCall const& call);
CommandOutcome complete_pull_request_command(CommandCall const& call);
// This and the setter answer in the same form.
CommandOutcome get_pr_review_progress_command(CommandCall const& call);
CommandOutcome set_pr_review_progress_command(CommandCall const& call);

} // namespace brinkel
