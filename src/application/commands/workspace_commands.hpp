#pragma once

#include "application/commands/command_call.hpp"

namespace brinkel {

// The workspace: organisations, projects and the chosen pair. Each body's row is in lib/command_catalog.cpp.
CommandOutcome list_organizations_command(CommandCall const& call);
CommandOutcome list_projects_command(CommandCall const& call);
CommandOutcome get_workspace_selection_command(CommandCall const& call);
CommandOutcome set_workspace_selection_command(CommandCall const& call);

} // namespace brinkel
