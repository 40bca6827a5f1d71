#pragma once

#include "application/commands/command_call.hpp"

namespace brinkel {

// The tray's commands. Each body's row is in lib/command_catalog.cpp.
CommandOutcome get_badge_count_command(CommandCall const& call);
CommandOutcome set_tray_workspace_command(CommandCall const& call);
CommandOutcome get_tray_snapshot_command(CommandCall const& call);
CommandOutcome open_main_window_command(CommandCall const& call);
CommandOutcome quit_app_command(CommandCall const& call);

} // namespace brinkel
