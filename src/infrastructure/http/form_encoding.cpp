/*
 * Turns a list of pairs into one form body; even an empty pair adds "=", so a non-empty buffer
 * reliably marks every later pair.
 */
#include "infrastructure/http/form_encoding.hpp"

#include <string_view>

#include "support/percent_encoding.hpp"

namespace brinkel::http {

std::string form_urlencode(TextPairs const& pairs)
{
    std::string out;
    for (auto const& [key, value] : pairs) {
        if (!out.empty())
            out.push_back('&');
        append_form_encoded(out, key);
        out.push_back('=');
        append_form_encoded(out, value);
    }
    return out;
}

} // namespace brinkel::http
