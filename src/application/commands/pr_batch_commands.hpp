#pragma once

#include "application/commands/command_call.hpp"

namespace brinkel {

// Batch approval: prepare a session, approve or inspect its items one at a time, close it.
CommandOutcome prepare_pr_batch_approval_command(CommandCall const& call);
CommandOutcome approve_pr_batch_item_command(CommandCall const& call);
CommandOutcome inspect_pr_batch_item_command(CommandCall const& call);
CommandOutcome close_pr_batch_approval_command(CommandCall const& call);

// The comment presets of the signed-in account, with the four built-ins.
CommandOutcome get_comment_presets_command(CommandCall const& call);
CommandOutcome set_comment_presets_command(CommandCall const& call);

} // namespace brinkel
