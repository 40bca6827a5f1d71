#pragma once

#include <cstdint>
#include <string>

#include "domain/preferences_store.hpp"
#include "infrastructure/localization/backend_text.hpp"

namespace brinkel {

// "Brinkel — " and the pending-review text of `count` in the effective language of the
// stored personalization.
std::string tray_tooltip_text(PreferencesStore const& preferences, std::uint32_t count);

// A tray text (the menu's) in the same language.
std::string tray_text(PreferencesStore const& preferences, localization::BackendTextKey key);

} // namespace brinkel
