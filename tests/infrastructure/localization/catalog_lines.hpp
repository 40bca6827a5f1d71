#pragma once

// A strict reader of the catalog layout, independent of the JSON parser the program uses:
// "{" line, one `  "key": "value",` line per entry (no comma after the last), "}" line,
// every line ending in CR LF, and no escapes but \" and \n.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brinkel::localization::testing {

struct CatalogLine {
    std::string key;
    std::string value; // unescaped
};

struct CatalogLayout {
    std::vector<CatalogLine> entries;
    std::vector<std::string> faults; // empty when the document has the exact layout
};

CatalogLayout read_catalog_layout(std::string_view document);

// The names of the {name} placeholders; a brace that opens or closes no placeholder is
// reported as the name "<stray brace>".
std::set<std::string> placeholder_names(std::string_view text);

std::string read_file_bytes(std::string const& path);

} // namespace brinkel::localization::testing
