/*
 * Matches a team project against the scope's project by name or id, ignoring outer white space and
 * ASCII case.
 */
#include "domain/work_item_rules.hpp"

#include "domain/white_space.hpp"
#include "support/ascii_case.hpp"

namespace brinkel {

bool work_item_project_matches(ScopeProject const& project, std::string_view team_project)
{
    std::string_view const wanted = trim_white_space(team_project);
    // Keeps a blank value from matching a project whose own name or id is blank.
    if (wanted.empty())
        return false;
    return equals_ignoring_ascii_case(wanted, trim_white_space(project.name)) ||
           equals_ignoring_ascii_case(wanted, trim_white_space(project.id));
}

} // namespace brinkel
