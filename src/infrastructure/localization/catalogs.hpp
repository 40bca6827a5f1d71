#pragma once

// The process's two catalogs. Each is parsed on its first use, once, whichever thread
// gets there first; later readers share it without locking.

#include <string_view>

#include "infrastructure/localization/text_catalog.hpp"

namespace brinkel::localization {

TextCatalog const& english_catalog();
TextCatalog const& korean_catalog();

// The catalog of an effective locale: Korean for "ko", English for anything else.
TextCatalog const& catalog_for(std::string_view locale);

} // namespace brinkel::localization
