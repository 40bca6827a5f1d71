/*
 * Turns the JSON value of the personalization member into a StoredPersonalization, one member at a
 * time, so that a damaged member costs only its own setting. Words go through lenient_word, whose
 * template argument names the enum to parse into, and the font size goes through
 * lenient_font_size. Neither helper reports a failure: a bad value and a missing one come out
 * alike.
 */
#include "infrastructure/cache/personalization_pref.hpp"

#include <string>

namespace brinkel::cache {

namespace {

// A word as text, or as an object whose one key is the word and whose value is null.
template <class E>
E lenient_word(nlohmann::json const& personalization, std::string const& key)
{
    auto const member = personalization.find(key);
    if (member == personalization.end())
        return E{};
    if (member->is_string())
        return parse_word_or_first<E>(member->get_ref<std::string const&>());
    // With a key "x", both "x" and {"x": null} give the word x; a second key or a value other than
    // null gives E{}.
    if (member->is_object() && member->size() == 1 && member->begin().value().is_null())
        return parse_word_or_first<E>(member->begin().key());
    return E{};
}

std::uint8_t lenient_font_size(nlohmann::json const& personalization)
{
    constexpr std::uint8_t fallback = 12;
    auto const member = personalization.find("editorFontSizePx");
    if (member == personalization.end())
        return fallback;
    // Integers only: 13.0 is a number with a fraction, and falls back like any other value.
    if (member->is_number_unsigned()) {
        auto const size = member->get<std::uint64_t>();
        // Checked at 64 bits before narrowing, since 268 cast to eight bits first would turn into
        // 12.
        return is_allowed_font_size(size) ? static_cast<std::uint8_t>(size) : fallback;
    }
    if (member->is_number_integer()) {
        auto const size = member->get<std::int64_t>();
        // The sign is tested before the cast, which would make a huge number of -1.
        return size >= 0 && is_allowed_font_size(static_cast<std::uint64_t>(size)) ? static_cast<std::uint8_t>(size)
                                                                                   : fallback;
    }
    return fallback;
}

} // namespace

StoredPersonalization deserialize_personalization_pref(nlohmann::json const& value)
{
    StoredPersonalization preference;
    if (!value.is_object())
        return preference;
    preference.locale = lenient_word<LocalePreference>(value, "locale");
    preference.theme = lenient_word<ThemePreference>(value, "theme");
    preference.editor_font = lenient_word<EditorFontPreference>(value, "editorFont");
    preference.editor_font_size_px = lenient_font_size(value);
    preference.editor_line_height = lenient_word<EditorLineHeight>(value, "editorLineHeight");
    return preference;
}

} // namespace brinkel::cache
