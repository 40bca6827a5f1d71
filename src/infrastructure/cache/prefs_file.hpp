#pragma once

// settings.json on disk: read once at start-up, replaced whole and atomically on each save.

#include <filesystem>
#include <optional>
#include <string>

#include "infrastructure/cache/prefs_document.hpp"
#include "support/result.hpp"

namespace brinkel::cache {

inline constexpr std::string_view prefs_file_name = "settings.json";
inline constexpr std::string_view unreadable_prefs_suffix = ".unreadable";

// The file's preferences, or none when it is missing, not a regular file, unreadable, not
// UTF-8 or refused.
std::optional<Prefs> read_prefs_file(std::filesystem::path const& path);

// Writes a temporary file beside `path`, flushes it to the disk, renames it over `path` and
// flushes the directory, so that a reader sees either the old or the new content and never a
// mix, and a power cut after the save keeps the new. Anything
// at `path` that does not read (a directory too) is first moved aside to `path` +
// ".unreadable", replacing an older file; if it cannot be moved, nothing is written.
Status save_prefs_file(std::filesystem::path const& path, Prefs const& prefs);

// Removes the temporary files a save that was cut off left behind in `directory`.
void sweep_temporary_prefs_files(std::filesystem::path const& directory);

} // namespace brinkel::cache
