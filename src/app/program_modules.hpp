#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "support/diagnostics.hpp"
#include "support/module_table.hpp"
#include "support/result.hpp"

namespace brinkel {

// A module of the program: next to the executable, never found through a search path.
Result<std::filesystem::path> program_module_path(std::string_view file_name);

// Why the program cannot use the module, when its file is not beside the executable.
std::optional<std::string> program_module_missing(ModuleIdentity const& module);

// Opens the module for the rest of the process and finds its factory table's header.
Result<ModuleTableHeader const*> open_program_module(ModuleIdentity const& module);

// A table of the size and version this program was built with, else INTERNAL.
Status check_module_table(ModuleTableHeader const& header, std::uint32_t size, ModuleIdentity const& module);

// Where a module's diagnostics go: whatever sink the program has at the time.
void forward_module_diagnostic(DiagEvent const& event);

// The module's table, opened and checked on the first call; later calls get the same table
// or the same failure.
template <class Table>
Result<Table const*> program_module_table()
{
    // The header is the table's first member, so the two addresses are the same.
    static_assert(std::is_standard_layout_v<Table>);
    static Result<Table const*> const table = []() -> Result<Table const*> {
        constexpr ModuleIdentity module = Table::identity;
        auto const* header = TRY(open_program_module(module));
        TRY(check_module_table(*header, sizeof(Table), module));
        header->install_diagnostics(forward_module_diagnostic);
        return reinterpret_cast<Table const*>(header);
    }();
    return table;
}

} // namespace brinkel
