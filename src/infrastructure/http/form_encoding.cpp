#include "infrastructure/http/form_encoding.hpp"

#include <cstddef>
#include <string_view>

#include "support/percent_encoding.hpp"

namespace brinkel::http {
namespace {

// The WHATWG application/x-www-form-urlencoded set; a space alone becomes "+".
constexpr KeptBytes form_kept_bytes = KeptBytes::alphanumerics_and("*-._");

void append_form_component(std::string& out, std::string_view text)
{
    for (std::size_t start = 0;;) {
        auto const space = text.find(' ', start);
        append_percent_encoded(out, text.substr(start, space - start), form_kept_bytes);
        if (space == std::string_view::npos)
            return;
        out.push_back('+');
        start = space + 1;
    }
}

} // namespace

std::string form_urlencode(TextPairs const& pairs)
{
    std::string out;
    for (auto const& [key, value] : pairs) {
        if (!out.empty())
            out.push_back('&');
        append_form_component(out, key);
        out.push_back('=');
        append_form_component(out, value);
    }
    return out;
}

} // namespace brinkel::http
