#pragma once

#include <filesystem>
#include <string_view>

#include "infrastructure/cache/json_preferences_store.hpp"
#include "support/result.hpp"

namespace brinkel {

// APPDATA when set; else $XDG_DATA_HOME, or ~/.local/share when that is unset or not an
// absolute path (as the XDG rules say); then the identifier as one more component. Never a
// shared temporary directory: the cache and preferences are the user's own.
std::filesystem::path resolve_app_data_dir(std::string_view identifier,
                                           cache::EnvironmentReader const& environment = cache::read_process_environment);

// Creates the directory (and missing parents) with mode 0700, and narrows an existing one
// of ours to 0700.
Status ensure_app_data_dir(std::filesystem::path const& directory);

} // namespace brinkel
