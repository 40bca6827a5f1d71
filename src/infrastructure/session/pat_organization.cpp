/*
 * Judges an organisation name by its bytes alone before it is used as a key, without trimming or
 * changing it.
 */
#include "infrastructure/session/pat_organization.hpp"

#include "domain/control_characters.hpp"
#include "domain/white_space.hpp"

namespace brinkel::session {

bool is_acceptable_pat_organization(std::string_view organization)
{
    // The length counts bytes: 100 Hangul syllables in UTF-8 take 300 and are refused.
    if (is_blank(organization) || organization.size() > max_pat_organization_bytes || organization.starts_with('@') ||
        organization.find("::") != std::string_view::npos || organization == "." || organization == "..")
        return false;
    if (has_control_character(organization))
        return false;
    return organization.find_first_of("/\\?#%") == std::string_view::npos;
}

} // namespace brinkel::session
