#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/commands/command_call.hpp"
#include "lib/command_row.hpp"

namespace brinkel {

// Every command of the program, whether or not its body is built yet.
std::span<CommandRow const> command_catalog();

// The catalogue's row of exactly this name (case and length included), or null.
CommandRow const* find_command_row(std::string_view name);

// The rows whose body is built, in catalogue order: what the dispatcher registers.
std::vector<CommandBinding> built_command_bindings();

// The catalogue as the front end's tests read it: each command's name, argument keys,
// shell values and payload type, and every record a payload holds with its keys in
// writing order. Two-space indents, ending in a line break.
std::string command_catalog_json();

} // namespace brinkel
