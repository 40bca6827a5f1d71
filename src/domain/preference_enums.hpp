/*
 * Defines the choices a user can make for language, theme, editor font and line height, and gives
 * each choice the text that stands for it in JSON. Each word array runs parallel to its
 * enumeration, so a new choice has to be added at the same position in both.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "domain/enum_words.hpp"

namespace brinkel {

// The first member of each is the default of a new preferences file.
enum class LocalePreference : std::uint8_t { system, ko, en };
enum class ThemePreference : std::uint8_t { system, light, dark };
enum class EditorFontPreference : std::uint8_t { system_mono, cascadia_mono, consolas, jetbrains_mono, fira_code };
// The codes are not in order of height: normal comes first because it is the default, so they
// cannot be compared as sizes.
enum class EditorLineHeight : std::uint8_t { normal, compact, relaxed };

} // namespace brinkel

namespace brinkel::json {

template <>
struct EnumTraits<LocalePreference> {
    static constexpr std::array<std::string_view, 3> words{"system", "ko", "en"};
};
static_assert(one_word_per_enumerator<LocalePreference>);

template <>
struct EnumTraits<ThemePreference> {
    static constexpr std::array<std::string_view, 3> words{"system", "light", "dark"};
};
static_assert(one_word_per_enumerator<ThemePreference>);

template <>
struct EnumTraits<EditorFontPreference> {
    // These are identifiers for the choices, with underscores, not font family names to hand to a
    // renderer.
    static constexpr std::array<std::string_view, 5> words{
        "system_mono", "cascadia_mono", "consolas", "jetbrains_mono", "fira_code"};
};
static_assert(one_word_per_enumerator<EditorFontPreference>);

template <>
struct EnumTraits<EditorLineHeight> {
    static constexpr std::array<std::string_view, 3> words{"normal", "compact", "relaxed"};
};
static_assert(one_word_per_enumerator<EditorLineHeight>);

} // namespace brinkel::json
