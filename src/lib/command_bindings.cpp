#include "lib/command_bindings.hpp"

#include <span>

namespace brinkel {

namespace {

void append(std::vector<CommandBinding>& all, std::span<CommandBinding const> module)
{
    all.insert(all.end(), module.begin(), module.end());
}

} // namespace

std::vector<CommandBinding> program_command_bindings()
{
    std::vector<CommandBinding> all;
    // One line per command module: append(all, <module>_command_bindings());
    (void)&append;
    return all;
}

} // namespace brinkel
