#pragma once

// The few texts the back end shows itself: the tray menu and tooltip and the build
// notifications. The front end renders everything else from the same catalogs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/preference_enums.hpp"

namespace brinkel::localization {

enum class BackendTextKey : std::uint8_t {
    tray_open,
    tray_quit,
    tray_empty,
    tray_reviews,
    notification_started,
    notification_failed,
    notification_succeeded,
    notification_partial,
    notification_completed,
    notification_canceled,
};

inline constexpr std::array<BackendTextKey, 10> all_backend_text_keys{
    BackendTextKey::tray_open,
    BackendTextKey::tray_quit,
    BackendTextKey::tray_empty,
    BackendTextKey::tray_reviews,
    BackendTextKey::notification_started,
    BackendTextKey::notification_failed,
    BackendTextKey::notification_succeeded,
    BackendTextKey::notification_partial,
    BackendTextKey::notification_completed,
    BackendTextKey::notification_canceled,
};

// The dotted catalog key, such as "tray.reviews".
std::string_view backend_text_catalog_key(BackendTextKey key);

// The text in the effective language of `preference`, with the operating system's
// interface language read anew at every call. Placeholders are left for the caller:
// "{count}" in tray.reviews, "{name}" in the notification texts.
std::string i18n_backend_text(LocalePreference preference, BackendTextKey key);

// The same with the system language given instead of read.
std::string i18n_backend_text(LocalePreference preference, BackendTextKey key,
                              std::optional<std::string_view> system_locale);

} // namespace brinkel::localization
