/*
 * Picks tray texts by the stored personalization's locale, handing the system locale along when
 * there is one, and builds the tooltip from them.
 */
#include "app/tray_texts.hpp"

#include <fmt/format.h>

#include "application/usecase/product_identity.hpp"
#include "infrastructure/localization/text_lookup.hpp"

namespace brinkel {

std::string tray_text(PreferencesStore const& preferences, localization::BackendTextKey key)
{
    // Kept in a local because the lookup receives just a view into this string.
    auto const system_locale = preferences.system_locale();
    return localization::i18n_backend_text(preferences.personalization().locale, key,
                                           system_locale ? std::optional<std::string_view>(*system_locale)
                                                         : std::nullopt);
}

std::string tray_tooltip_text(PreferencesStore const& preferences, std::uint32_t count)
{
    using localization::BackendTextKey;
    // 0 selects `tray_empty`, 1 and above `tray_reviews`; both go through the same `count`
    // placeholder filling.
    auto const text = tray_text(preferences, count > 0 ? BackendTextKey::tray_reviews : BackendTextKey::tray_empty);
    return fmt::format("{} \u2014 {}", product_name, localization::fill_placeholder(text, "count", std::to_string(count)));
}

} // namespace brinkel
