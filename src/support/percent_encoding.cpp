/*
 * Encodes text byte by byte against a caller's set of kept bytes; the form variant reuses that
 * encoder for the stretches between spaces.
 */
#include "support/percent_encoding.hpp"

#include <cstddef>

namespace brinkel {

void append_percent_encoded(std::string& out, std::string_view text, KeptBytes const& kept)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char const ch : text) {
        if (kept.contains(ch)) {
            out.push_back(ch);
        } else {
            // As a signed char, a byte from 0x80 up would shift to a negative index.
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

void append_form_encoded(std::string& out, std::string_view text)
{
    static constexpr KeptBytes form_kept = KeptBytes::alphanumerics_and("*-._");
    for (std::size_t start = 0;;) {
        auto const space = text.find(' ', start);
        // With no space left the count is huge and substr clamps it. A literal "+" isn't kept, so
        // it becomes "%2B".
        append_percent_encoded(out, text.substr(start, space - start), form_kept);
        if (space == std::string_view::npos)
            return;
        out.push_back('+');
        start = space + 1;
    }
}

} // namespace brinkel
