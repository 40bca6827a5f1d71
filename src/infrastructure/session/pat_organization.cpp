#include "infrastructure/session/pat_organization.hpp"

#include "domain/control_characters.hpp"
#include "domain/white_space.hpp"

namespace brinkel::session {

bool is_acceptable_pat_organization(std::string_view organization)
{
    if (is_blank(organization) || organization.starts_with('@') || organization.find("::") != std::string_view::npos)
        return false;
    if (has_control_character(organization))
        return false;
    return organization.find_first_of("/\\?#%") == std::string_view::npos;
}

} // namespace brinkel::session
