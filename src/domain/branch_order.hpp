#pragma once

#include "domain/catalog_records.hpp"

namespace brinkel {

// For a stable sort: the default branch first, then by name with Unicode case folded to
// lower case, then by the exact name, then by object id (all compared as UTF-8 bytes).
bool compare_branches_default_first(CatalogBranch const& first, CatalogBranch const& second);

} // namespace brinkel
