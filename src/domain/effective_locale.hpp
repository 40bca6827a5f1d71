#pragma once

#include <optional>
#include <string_view>

#include "domain/preference_enums.hpp"

namespace brinkel {

// "ko" or "en". For `system`, the operating system's first preferred interface language
// (such as ko-KR or ko_KR) decides: Korean only when its language part is exactly "ko".
std::string_view resolve_effective_locale(LocalePreference preference, std::optional<std::string_view> system_locale);

} // namespace brinkel
