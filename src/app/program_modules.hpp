#pragma once

#include <filesystem>
#include <string_view>

#include "support/diagnostics.hpp"
#include "support/result.hpp"

namespace brinkel {

// A module of the program: next to the executable, never found through a search path.
Result<std::filesystem::path> program_module_path(std::string_view file_name);

// Opens the module once for the rest of the process and finds its entry point. `what` names
// the module in the failure text.
Result<void*> load_program_module_entry(std::string_view file_name, std::string_view entry_name, std::string_view what);

// Where a module's diagnostics go: whatever sink the program has at the time.
void forward_module_diagnostic(DiagEvent const& event);

} // namespace brinkel
