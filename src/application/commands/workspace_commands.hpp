#pragma once

#include <span>

#include "application/commands/command_call.hpp"

namespace brinkel {

// list_organizations, list_projects, get_workspace_selection, set_workspace_selection.
std::span<CommandBinding const> workspace_command_bindings();

} // namespace brinkel
