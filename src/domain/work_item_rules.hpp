#pragma once

#include <string_view>

#include "domain/work_item_relation.hpp"

namespace brinkel {

// The team project names the scope's project: trimmed, not empty, and equal to its name or
// else its id, ignoring ASCII case.
bool work_item_project_matches(ScopeProject const& project, std::string_view team_project);

} // namespace brinkel
