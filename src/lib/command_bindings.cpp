/*
 * Joins the binding lists of the command modules into one vector, in the order of the calls.
 * Nothing is sorted or checked for duplicates, so a name bound by two modules would appear twice.
 */
#include "lib/command_bindings.hpp"

#include <span>

#include "application/commands/auth_commands.hpp"
#include "application/commands/pr_list_commands.hpp"
#include "application/commands/settings_commands.hpp"
#include "application/commands/system_commands.hpp"
#include "application/commands/workspace_commands.hpp"

namespace brinkel {

namespace {

// Copies the module's entries to the end; the span is only read during the call, and an empty one
// adds nothing.
void append(std::vector<CommandBinding>& all, std::span<CommandBinding const> module)
{
    all.insert(all.end(), module.begin(), module.end());
}

} // namespace

std::vector<CommandBinding> program_command_bindings()
{
    std::vector<CommandBinding> all;
    // One line per command module: append(all, <module>_command_bindings());
    append(all, settings_command_bindings());
    append(all, system_command_bindings());
    append(all, auth_command_bindings());
    append(all, workspace_command_bindings());
    append(all, pr_list_command_bindings());
    return all;
}

} // namespace brinkel
