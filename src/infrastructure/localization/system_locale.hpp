#pragma once

#include <functional>
#include <optional>
#include <string>

namespace brinkel::localization {

// Reads one environment variable; null when it is not set.
using EnvironmentReader = std::function<char const*(char const*)>;
char const* read_process_environment(char const* name);

// The user's first preferred interface language as the system names it ("ko_KR", "en"):
// the first entry of LANGUAGE, else LC_ALL, LC_MESSAGES, LANG, the first that names one.
// Encoding and modifier suffixes are dropped; "C" and "POSIX" name no language.
std::optional<std::string> system_ui_language(EnvironmentReader const& environment = read_process_environment);

} // namespace brinkel::localization
