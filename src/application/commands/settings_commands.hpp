#pragma once

#include "application/commands/command_call.hpp"

namespace brinkel {

// The settings view: personalization, the cache switch and state, the poll interval and the
// watched pipelines. Each body's row is in lib/command_catalog.cpp.
CommandOutcome get_settings_command(CommandCall const& call);
CommandOutcome set_personalization_command(CommandCall const& call);
CommandOutcome set_cache_enabled_command(CommandCall const& call);
CommandOutcome get_cache_status_command(CommandCall const& call);
CommandOutcome clear_cache_command(CommandCall const& call);
CommandOutcome set_poll_interval_command(CommandCall const& call);
CommandOutcome set_watch_target_prefs_command(CommandCall const& call);

} // namespace brinkel
