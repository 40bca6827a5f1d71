/*
 * Turns bytes that may not be UTF-8 into text that is, and finds lengths at which such text can be
 * cut. Both decoders measure the well-formed beginning first and finish there when it covers
 * everything. Otherwise a repair loop alternates between one replacement for an ill-formed unit
 * and a copied run of valid bytes until the input is used up.
 */
#include "infrastructure/http/utf8_lossy.hpp"

#include <algorithm>

#include "support/utf8.hpp"

namespace brinkel::http {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool in(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

// How many bytes of the ill-formed sequence at `at` are replaced as one unit: the valid
// beginning of a sequence that stops short, else the one byte that starts none.
std::size_t maximal_subpart(std::string_view bytes, std::size_t at)
{
    auto const lead = static_cast<unsigned char>(bytes[at]);
    std::size_t need = 0;
    // These bounds hold for the second byte only. Four leads narrow them: E0 and F0 to refuse
    // overlong forms, ED to refuse surrogates, F4 to refuse values above U+10FFFF.
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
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
        return 1;
    }
    std::size_t have = 1;
    // For E2 82 41, need is 3; 82 is accepted and 41 refused, so 2 is returned and the letter A
    // survives as text.
    while (have < need && at + have < bytes.size()) {
        auto const c = static_cast<unsigned char>(bytes[at + have]);
        bool const ok = have == 1 ? in(c, second_low, second_high) : in(c, 0x80, 0xBF);
        if (!ok)
            break;
        ++have;
    }
    return have;
}

// The bytes from `clean` on hold an invalid sequence; everything before it is kept as it is.
LossyText decode_from(std::string_view bytes, std::size_t clean)
{
    LossyText out;
    // Only an estimate: a lone bad byte grows from one byte to three, so input with many of them
    // makes the string grow further.
    out.text.reserve(bytes.size() + 2 * replacement.size());
    out.text.append(bytes.substr(0, clean));
    std::size_t at = clean;
    while (at < bytes.size()) {
        out.text.append(replacement);
        out.replaced = true;
        // The result is at least 1, so the loop advances even when no valid bytes follow.
        at += maximal_subpart(bytes, at);
        std::size_t const end = utf8_valid_until(bytes, at);
        out.text.append(bytes.substr(at, end - at));
        at = end;
    }
    return out;
}

} // namespace

LossyText decode_utf8_lossy(std::string_view bytes)
{
    std::size_t const clean = utf8_valid_until(bytes, 0);
    if (clean == bytes.size())
        return {std::string(bytes), false};
    return decode_from(bytes, clean);
}

LossyText decode_utf8_lossy(std::string&& bytes, std::size_t known_valid)
{
    // The clamp keeps the scan from starting beyond the end when the caller's length is too large.
    std::size_t const clean = utf8_valid_until(bytes, std::min(known_valid, bytes.size()));
    if (clean == bytes.size())
        return {std::move(bytes), false};
    return decode_from(bytes, clean);
}

std::size_t utf8_boundary_at_or_below(std::string_view text, std::size_t limit)
{
    if (limit >= text.size())
        return text.size();
    // Here limit is below the size, so the index is in range. With C3 A9 and limit 1, A9 is a
    // continuation byte and the answer drops to 0.
    std::size_t boundary = limit;
    while (boundary > 0 && (static_cast<unsigned char>(text[boundary]) & 0xC0) == 0x80)
        --boundary;
    return boundary;
}

} // namespace brinkel::http
