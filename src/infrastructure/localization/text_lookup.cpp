/*
 * Looks texts up with a fallback to English and fills their placeholders. A missing key shows up
 * as the key itself, which keeps the gap visible without an error path.
 */
#include "infrastructure/localization/text_lookup.hpp"

#include "infrastructure/localization/catalogs.hpp"

namespace brinkel::localization {

std::string lookup_text(TextCatalog const& preferred, TextCatalog const& english, std::string_view key)
{
    if (auto text = preferred.find(key))
        return std::string(*text);
    if (auto text = english.find(key))
        return std::string(*text);
    return std::string(key);
}

std::string catalog_text(std::string_view locale, std::string_view key)
{
    // For an English locale both arguments are the same catalog, so a miss is merely looked up
    // twice.
    return lookup_text(catalog_for(locale), english_catalog(), key);
}

std::string fill_placeholder(std::string_view text, std::string_view name, std::string_view value)
{
    // The braces keep this from being empty even for an empty name, so each match moves the
    // position forward.
    std::string const placeholder = "{" + std::string(name) + "}";
    std::string filled;
    filled.reserve(text.size());
    std::size_t position = 0;
    // Scanning the original text keeps a value that itself contains the placeholder literal.
    for (auto found = text.find(placeholder); found != std::string_view::npos;
         found = text.find(placeholder, position)) {
        // With "Hi {name}!" and "Bo", the match is at 3: "Hi " and "Bo" are appended, the position
        // becomes 9, and "!" is added after the loop.
        filled.append(text.substr(position, found - position));
        filled.append(value);
        position = found + placeholder.size();
    }
    filled.append(text.substr(position));
    return filled;
}

} // namespace brinkel::localization
