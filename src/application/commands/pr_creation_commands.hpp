#pragma once

#include "application/commands/command_call.hpp"

namespace brinkel {

// Pull request creation. Each answers the main window only; its row is in
// lib/command_catalog.cpp.
CommandOutcome prepare_pr_creation_command(CommandCall const& call);
CommandOutcome retry_pr_creation_preparation_command(CommandCall const& call);
CommandOutcome search_pr_creation_branches_command(CommandCall const& call);
CommandOutcome create_pull_request_command(CommandCall const& call);
CommandOutcome inspect_pr_creation_command(CommandCall const& call);

} // namespace brinkel
