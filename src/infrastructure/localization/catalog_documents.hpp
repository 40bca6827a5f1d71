#pragma once

// The catalog documents exactly as shipped in catalogs/, compiled into the program by the
// build (the definitions are generated from the JSON files).

#include <string_view>

namespace brinkel::localization {

std::string_view english_catalog_document();
std::string_view korean_catalog_document();

} // namespace brinkel::localization
