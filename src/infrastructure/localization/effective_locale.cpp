/*
 * Reduces a preference and an optional system locale to "ko" or "en". An explicit choice wins
 * without a look at the system locale, and an absent one counts as English.
 */
#include "infrastructure/localization/effective_locale.hpp"

namespace brinkel::localization {

namespace {

bool is_korean_language(std::string_view locale)
{
    auto const separator = locale.find_first_of("-_");
    // Without a separator the whole string is taken; "ko-KR" and "KO_kr" both come down to the two
    // letters compared below.
    auto const language = locale.substr(0, separator);
    // Three-letter codes such as kok (Konkani) must not pass for Korean.
    if (language.size() != 2)
        return false;
    auto const lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(language[0]) == 'k' && lower(language[1]) == 'o';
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

} // namespace brinkel::localization
