#pragma once

#include <span>

#include "application/commands/command_call.hpp"

namespace brinkel {

// get_settings, set_personalization, set_cache_enabled, get_cache_status, clear_cache,
// set_poll_interval, set_watch_target_prefs.
std::span<CommandBinding const> settings_command_bindings();

} // namespace brinkel
