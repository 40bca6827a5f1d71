#pragma once

#include <string_view>

namespace brinkel {

// Whether a watch target's branch and a run's branch name the same branch: white space
// trimmed at both ends, every leading "refs/heads/" removed, then byte for byte (case
// matters).
bool branch_names_match_ignoring_heads_prefix(std::string_view left, std::string_view right);

} // namespace brinkel
