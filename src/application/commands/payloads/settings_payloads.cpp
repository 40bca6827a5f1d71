/*
 * Joins a preference with the locale in effect, which the caller has already worked out.
 */
#include "application/commands/payloads/settings_payloads.hpp"

#include <utility>

namespace brinkel::commands {

PersonalizationDto personalization_dto_from_preference(
    PersonalizationPreference const& preference, std::string effective_locale)
{
    // The values are positional, so their order must match the members of PersonalizationDto.
    return {
        preference.locale,
        preference.theme,
        preference.editor_font,
        preference.editor_font_size_px,
        preference.editor_line_height,
        std::move(effective_locale),
    };
}

} // namespace brinkel::commands
