#pragma once

#include <span>

#include "application/commands/command_call.hpp"

namespace brinkel {

// app_info.
std::span<CommandBinding const> system_command_bindings();

} // namespace brinkel
