#pragma once

#include <vector>

#include "application/commands/command_call.hpp"

namespace brinkel {

// Every command whose body is built, gathered from the command modules.
std::vector<CommandBinding> program_command_bindings();

} // namespace brinkel
