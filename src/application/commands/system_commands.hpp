#pragma once

#include "application/commands/command_call.hpp"

namespace brinkel {

// The application's identity. Each body's row is in lib/command_catalog.cpp.
CommandOutcome app_info_command(CommandCall const& call);

} // namespace brinkel
