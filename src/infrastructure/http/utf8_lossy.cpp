#include "infrastructure/http/utf8_lossy.hpp"

#include <cstdint>

namespace brinkel::http {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool in(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

// How many bytes of the well-formed sequence at `at` there are: its full length when it
// is complete, else 0 with `prefix` set to the length of the valid beginning (at least 1),
// which is replaced as one unit.
std::size_t sequence_length(std::string_view bytes, std::size_t at, std::size_t& prefix)
{
    auto const lead = static_cast<unsigned char>(bytes[at]);
    std::size_t need = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (in(lead, 0xC2, 0xDF)) {
        need = 2;
    } else if (in(lead, 0xE0, 0xEF)) {
        need = 3;
        if (lead == 0xE0)
            second_low = 0xA0;
        if (lead == 0xED)
            second_high = 0x9F;
    } else if (in(lead, 0xF0, 0xF4)) {
        need = 4;
        if (lead == 0xF0)
            second_low = 0x90;
        if (lead == 0xF4)
            second_high = 0x8F;
    } else {
        prefix = 1;
        return 0;
    }
    std::size_t have = 1;
    while (have < need && at + have < bytes.size()) {
        auto const c = static_cast<unsigned char>(bytes[at + have]);
        bool const ok = have == 1 ? in(c, second_low, second_high) : in(c, 0x80, 0xBF);
        if (!ok)
            break;
        ++have;
    }
    if (have == need)
        return need;
    prefix = have;
    return 0;
}

} // namespace

LossyText decode_utf8_lossy(std::string_view bytes)
{
    LossyText out;
    out.text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t prefix = 0;
        std::size_t const length = sequence_length(bytes, at, prefix);
        if (length > 0) {
            out.text.append(bytes.substr(at, length));
            at += length;
        } else {
            out.text.append(replacement);
            out.replaced = true;
            at += prefix;
        }
    }
    return out;
}

std::size_t utf8_boundary_at_or_below(std::string_view text, std::size_t limit)
{
    if (limit >= text.size())
        return text.size();
    std::size_t boundary = limit;
    while (boundary > 0 && (static_cast<unsigned char>(text[boundary]) & 0xC0) == 0x80)
        --boundary;
    return boundary;
}

} // namespace brinkel::http
