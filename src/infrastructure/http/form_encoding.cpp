#include "infrastructure/http/form_encoding.hpp"

#include <string_view>

namespace brinkel::http {
namespace {

void append_form_component(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char const ch : text) {
        auto const c = static_cast<unsigned char>(ch);
        bool const kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*'
                          || c == '-' || c == '.' || c == '_';
        if (kept) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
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
