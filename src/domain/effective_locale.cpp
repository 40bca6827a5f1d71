/*
 * Maps a language preference to "ko" or "en"; an explicit choice decides alone, and only the
 * system choice reads the system locale.
 */
#include "domain/effective_locale.hpp"

#include "support/ascii_case.hpp"

namespace brinkel {

namespace {

bool is_korean_language(std::string_view locale)
{
    auto const separator = locale.find_first_of("-_");
    // Without a separator find_first_of gives npos and substr keeps the whole text, so plain "ko"
    // matches as "ko-KR" does.
    auto const language = locale.substr(0, separator);
    // Three-letter codes such as kok (Konkani) must not pass for Korean.
    if (language.size() != 2)
        return false;
    return equals_ignoring_ascii_case(language, "ko");
}

} // namespace

std::string_view resolve_effective_locale(LocalePreference preference, std::optional<std::string_view> system_locale)
{
    switch (preference) {
    case LocalePreference::ko:
        return "ko";
    case LocalePreference::en:
        return "en";
    case LocalePreference::system:
        break;
    }
    return is_korean_language(system_locale.value_or("en")) ? "ko" : "en";
}

} // namespace brinkel
