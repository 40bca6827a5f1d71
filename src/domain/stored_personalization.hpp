#pragma once

// The look the user chose, as the preferences keep it.

#include <cstdint>

#include "domain/preference_enums.hpp"

namespace brinkel {

struct StoredPersonalization {
    LocalePreference locale = LocalePreference::system;
    ThemePreference theme = ThemePreference::system;
    EditorFontPreference editor_font = EditorFontPreference::system_mono;
    std::uint8_t editor_font_size_px = 12;
    EditorLineHeight editor_line_height = EditorLineHeight::normal;

    bool operator==(StoredPersonalization const&) const = default;
};

// 11, 12, 13, 14 and 16: there is no 15.
constexpr bool is_allowed_font_size(std::uint64_t size_px)
{
    return size_px == 11 || size_px == 12 || size_px == 13 || size_px == 14 || size_px == 16;
}

} // namespace brinkel
