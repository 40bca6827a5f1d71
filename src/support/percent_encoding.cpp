#include "support/percent_encoding.hpp"

namespace brinkel {

void append_percent_encoded(std::string& out, std::string_view text, KeptBytes const& kept)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char const ch : text) {
        if (kept.contains(ch)) {
            out.push_back(ch);
        } else {
            auto const c = static_cast<unsigned char>(ch);
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
}

std::string percent_encode(std::string_view text, KeptBytes const& kept)
{
    std::string out;
    out.reserve(text.size());
    append_percent_encoded(out, text, kept);
    return out;
}

} // namespace brinkel
