#include "infrastructure/session/pat_organization.hpp"

#include "domain/white_space.hpp"

namespace brinkel::session {

bool is_acceptable_pat_organization(std::string_view organization)
{
    if (is_blank(organization) || organization.size() > max_pat_organization_bytes || organization.starts_with('@') ||
        organization.find("::") != std::string_view::npos || organization == "." || organization == "..")
        return false;
    for (std::size_t i = 0; i < organization.size(); ++i) {
        auto const byte = static_cast<unsigned char>(organization[i]);
        if (byte < 0x20 || byte == 0x7F)
            return false;
        if (byte == '/' || byte == '\\' || byte == '?' || byte == '#' || byte == '%')
            return false;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (byte == 0xC2 && i + 1 < organization.size()) {
            auto const next = static_cast<unsigned char>(organization[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return false;
        }
    }
    return true;
}

} // namespace brinkel::session
