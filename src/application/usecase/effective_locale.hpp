#pragma once

#include <string>

#include "domain/preferences_store.hpp"

namespace brinkel {

// "ko" or "en": the stored language preference, or for `system` the operating system's.
std::string effective_locale_from_prefs(PreferencesStore const& preferences);

} // namespace brinkel
