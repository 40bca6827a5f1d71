#pragma once

#include <string>
#include <string_view>

#include "infrastructure/localization/text_catalog.hpp"

namespace brinkel::localization {

// The text of `key` in `preferred`, else in `english`, else the key itself. Never fails.
std::string lookup_text(TextCatalog const& preferred, TextCatalog const& english, std::string_view key);

// The same over the process's catalogs for an effective locale ("ko" or "en").
std::string catalog_text(std::string_view locale, std::string_view key);

// Every "{name}" in `text` replaced by `value` as plain text; other placeholders stay.
std::string fill_placeholder(std::string_view text, std::string_view name, std::string_view value);

} // namespace brinkel::localization
