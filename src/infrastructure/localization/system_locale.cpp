/*
 * Finds the interface language from environment variables, through a reader that the caller can
 * replace. Each value is stripped to its language and region, and a value that names no language
 * lets the search go on.
 */
#include "infrastructure/localization/system_locale.hpp"

#include <cstdlib>
#include <string_view>

namespace brinkel::localization {

namespace {

std::optional<std::string> language_of(std::string_view value)
{
    // "ko_KR.UTF-8" gives "ko_KR"; with neither mark present the whole value is kept.
    auto const language = value.substr(0, value.find_first_of(".@"));
    if (language.empty() || language == "C" || language == "POSIX")
        return std::nullopt;
    return std::string(language);
}

} // namespace

char const* read_process_environment(char const* name)
{
    return std::getenv(name);
}

std::optional<std::string> system_ui_language(EnvironmentReader const& environment)
{
    // LANGUAGE is a priority list ("ko:en"); the others name a single locale.
    if (char const* languages = environment("LANGUAGE")) {
        std::string_view const list(languages);
        // Only the first entry counts: for "C:ko" the search moves on to LC_ALL, not to "ko".
        if (auto language = language_of(list.substr(0, list.find(':'))))
            return language;
    }
    for (char const* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (char const* value = environment(name)) {
            if (auto language = language_of(value))
                return language;
        }
    }
    return std::nullopt;
}

} // namespace brinkel::localization
