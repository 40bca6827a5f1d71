#pragma once

#include <filesystem>
#include <string_view>

#include "domain/updater.hpp"

namespace brinkel::update {

// The file the running program was started from.
UpdaterResult<std::filesystem::path> running_program_path();

// Writes `package` to a private temporary file in the program's directory, gives it the
// program's permission bits and renames it over the program in one step, so the program file
// is always either the old one or the whole new one. The temporary file goes on any failure.
UpdaterResult<void> replace_program_file(std::filesystem::path const& program, std::string_view package);

} // namespace brinkel::update
