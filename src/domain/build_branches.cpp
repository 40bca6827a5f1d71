/*
 * Compares two branch names by reducing each to a view of its bare part, without copying text.
 */
#include "domain/build_branches.hpp"

#include "domain/white_space.hpp"

namespace brinkel {

namespace {

constexpr std::string_view heads_prefix = "refs/heads/";

std::string_view without_heads_prefixes(std::string_view branch)
{
    branch = trim_white_space(branch);
    // A loop because the prefix can be repeated: "refs/heads/refs/heads/main" also becomes "main".
    while (branch.starts_with(heads_prefix))
        branch.remove_prefix(heads_prefix.size());
    return branch;
}

} // namespace

bool branch_names_match_ignoring_heads_prefix(std::string_view left, std::string_view right)
{
    return without_heads_prefixes(left) == without_heads_prefixes(right);
}

} // namespace brinkel
