/*
 * Maps a key of the back end to its text in the language that applies. The preference is first
 * resolved to an effective locale, with the system language if needed, and the catalog lookup then
 * uses the dotted key.
 */
#include "infrastructure/localization/backend_text.hpp"

#include <cstddef>

#include "domain/effective_locale.hpp"
#include "infrastructure/localization/system_locale.hpp"
#include "infrastructure/localization/text_lookup.hpp"

namespace brinkel::localization {

namespace {

// In the order of BackendTextKey.
constexpr std::array<std::string_view, all_backend_text_keys.size()> catalog_keys{
    "tray.open",
    "tray.quit",
    "tray.empty",
    "tray.reviews",
    "notification.started",
    "notification.failed",
    "notification.succeeded",
    "notification.partial",
    "notification.completed",
    "notification.canceled",
};

} // namespace

std::string_view backend_text_catalog_key(BackendTextKey key)
{
    // The enumerators count from zero, so the value is the index. The array's size is tied to the
    // key list, but its order is not checked: a new key needs its string at the same position.
    return catalog_keys[static_cast<std::size_t>(key)];
}

std::string i18n_backend_text(LocalePreference preference, BackendTextKey key,
                              std::optional<std::string_view> system_locale)
{
    return catalog_text(resolve_effective_locale(preference, system_locale), backend_text_catalog_key(key));
}

std::string i18n_backend_text(LocalePreference preference, BackendTextKey key)
{
    // Only `system` needs the environment; the tray calls this on its event thread.
    if (preference != LocalePreference::system)
        return i18n_backend_text(preference, key, std::nullopt);
    // Kept in a local because the view passed below points into this string.
    auto const system_locale = system_ui_language();
    return i18n_backend_text(preference, key,
                             system_locale ? std::optional<std::string_view>(*system_locale) : std::nullopt);
}

} // namespace brinkel::localization
