#pragma once

// The data directory and its files hold the user's cached work data: only the user may
// read them, whatever the umask says.

#include <filesystem>
#include <string>

#include "support/result.hpp"

namespace brinkel::cache {

// Creates the directory and every missing ancestor with mode 0700; existing ones are
// left as they are. Fails with CACHE_UNAVAILABLE carrying the system's text.
Status create_private_directories(std::filesystem::path const& directory);

// Creates the file with mode 0600 when it is missing, and narrows an existing one to
// 0600, so that SQLite (which gives its journals the database's mode) never widens it.
Status make_private_file(std::filesystem::path const& file);

// The system's text for an errno value.
std::string system_error_text(int error_number);

} // namespace brinkel::cache
