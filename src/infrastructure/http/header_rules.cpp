/*
 * Decides what may stand in a header name or value and reads a wait time out of a received one.
 * The checks keep no state and answer for the whole text: one bad byte refuses it.
 */
#include "infrastructure/http/header_rules.hpp"

#include <limits>

#include "support/ascii_case.hpp"

namespace brinkel::http {
namespace {

bool is_token_char(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    for (char const allowed : std::string_view("!#$%&'*+-.^_`|~"))
        if (c == static_cast<unsigned char>(allowed))
            return true;
    return false;
}

} // namespace

bool is_valid_header_name(std::string_view name)
{
    if (name.empty())
        return false;
    for (char const c : name)
        if (!is_token_char(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool is_valid_header_value(std::string_view value)
{
    for (char const ch : value) {
        // Where char is signed, a byte such as 0xC3 would be negative and fall under 0x20, so it
        // would be refused without the cast.
        auto const c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return false;
    }
    return true;
}

bool is_visible_ascii_text(std::string_view value)
{
    for (char const ch : value) {
        auto const c = static_cast<unsigned char>(ch);
        if (!((c >= 0x20 && c <= 0x7E) || c == '\t'))
            return false;
    }
    return true;
}

std::optional<std::uint64_t> parse_retry_after(std::string_view value)
{
    if (!is_visible_ascii_text(value))
        return std::nullopt;
    // Just one sign is dropped: "+5" gives 5, "++5" fails at the digit test and "+" alone is
    // caught as empty.
    if (value.starts_with('+'))
        value.remove_prefix(1);
    if (value.empty())
        return std::nullopt;
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t seconds = 0;
    for (char const c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        auto const digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. With
        // 1844674407370955161 read so far, a 5 reaches exactly the maximum and passes, while a 6
        // lowers the bound to 1844674407370955160 and is refused.
        if (seconds > (max - digit) / 10)
            return std::nullopt;
        seconds = seconds * 10 + digit;
    }
    return seconds;
}

bool header_name_equals(std::string_view a, std::string_view b)
{
    return equals_ignoring_ascii_case(a, b);
}

} // namespace brinkel::http
