#pragma once

#include "application/commands/command_call.hpp"

namespace brinkel {

// The self-update. Each body's row is in lib/command_catalog.cpp.
CommandOutcome check_for_updates_command(CommandCall const& call);
CommandOutcome install_update_command(CommandCall const& call);

} // namespace brinkel
