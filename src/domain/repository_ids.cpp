/*
 * Checks that a text has the plain dashed GUID shape and returns it in lower case, so that
 * spellings differing only in case become equal strings.
 */
#include "domain/repository_ids.hpp"

#include "support/ascii_case.hpp"

namespace brinkel {

std::optional<std::string> normalize_guid(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        // Dashes follow groups of 8, 4, 4 and 4 digits: 8, 8+1+4 = 13, then 18 and 23, which
        // leaves 12 digits.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return std::nullopt;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return std::nullopt;
        }
    }
    return ascii_lower(text); // a GUID's only letters are A to F
}

} // namespace brinkel
