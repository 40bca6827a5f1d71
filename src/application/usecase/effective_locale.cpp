/*
 * Turns the stored language preference into a concrete locale, consulting the system's locale too.
 */
#include "application/usecase/effective_locale.hpp"

#include "domain/effective_locale.hpp"

namespace brinkel {

std::string effective_locale_from_prefs(PreferencesStore const& preferences)
{
    // Kept in a named local because system_view borrows its characters.
    auto const system_locale = preferences.system_locale();
    std::optional<std::string_view> system_view;
    if (system_locale)
        system_view = *system_locale;
    return std::string(resolve_effective_locale(preferences.personalization().locale, system_view));
}

} // namespace brinkel
