/*
 * Lowers a copy of the text byte by byte through the header's single-character overload.
 */
#include "support/ascii_case.hpp"

namespace brinkel {

std::string ascii_lower(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = ascii_lower(c);
    return lowered;
}

} // namespace brinkel
