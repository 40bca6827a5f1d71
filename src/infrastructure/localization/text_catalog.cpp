/*
 * Parses a flat JSON object into an ordered map and answers lookups from it. Parsing reports
 * failures as errors, while the wrapper for built-in documents turns the same failures into a
 * process abort.
 */
#include "infrastructure/localization/text_catalog.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <nlohmann/json.hpp>

namespace brinkel::localization {

TextCatalog::TextCatalog(Entries entries)
    : entries_(std::move(entries))
{
}

Result<TextCatalog> TextCatalog::parse(std::string_view document)
{
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(document);
    } catch (nlohmann::json::exception const& failure) {
        return std::unexpected(AppError::mapping_failed(std::string("text catalog: ") + failure.what()));
    }
    if (!root.is_object())
        return std::unexpected(AppError::mapping_failed("text catalog: not a JSON object"));

    Entries entries;
    // One value that is not a string, such as a nested object, fails the whole document; the
    // entries gathered so far are dropped.
    for (auto const& item : root.items()) {
        if (!item.value().is_string())
            return std::unexpected(
                AppError::mapping_failed("text catalog: the value of " + item.key() + " is not a string"));
        entries.insert_or_assign(item.key(), item.value().get<std::string>());
    }
    return TextCatalog(std::move(entries));
}

std::optional<std::string_view> TextCatalog::find(std::string_view key) const
{
    // The map's transparent comparison lets a view be looked up without building a string.
    auto const found = entries_.find(key);
    if (found == entries_.end())
        return std::nullopt;
    // Points into the map's own string, so it must not outlive the catalog.
    return std::string_view(found->second);
}

TextCatalog validated_catalog(std::string_view document, char const* failure_message)
{
    auto catalog = TextCatalog::parse(document);
    if (!catalog) {
        // Written to stderr before the abort, since no caller will receive the error.
        std::fprintf(stderr, "%s: %s\n", failure_message, app_error_message(catalog.error()).c_str());
        std::abort();
    }
    return std::move(catalog).value();
}

} // namespace brinkel::localization
