/*
 * Compares two branches one key at a time, moving to the next key only on a tie.
 */
#include "domain/branch_order.hpp"

#include "domain/unicode_case.hpp"

namespace brinkel {

bool compare_branches_default_first(CatalogBranch const& first, CatalogBranch const& second)
{
    if (first.is_default != second.is_default)
        return first.is_default;
    if (first.name != second.name) {
        int const folded = unicode_lower_case(first.name).compare(unicode_lower_case(second.name));
        if (folded != 0)
            return folded < 0;
        // Reached when the names differ but fold alike: "Main" sorts before "main", as 'M' is the
        // smaller byte.
        return first.name < second.name;
    }
    return first.object_id < second.object_id;
}

} // namespace brinkel
