/*
 * Lays out a finite double as its shortest round-trip text. std::to_chars supplies the digits in
 * scientific form; the code takes sign, digits and exponent apart, then chooses plain or exponent
 * layout by where the decimal point falls.
 */
#include "support/float_text.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

namespace brinkel {

std::string format_f64_shortest(double value)
{
    assert(std::isfinite(value));
    if (value == 0.0)
        return std::signbit(value) ? "-0.0" : "0.0";

    // Shortest round-trip digits in the form [-]d[.ddd]e±XX.
    char buffer[64];
    auto const written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));

    std::string text;
    if (scientific.front() == '-') {
        text.push_back('-');
        scientific.remove_prefix(1);
    }
    auto const exponent_at = scientific.find('e');
    std::string digits;
    for (char const character : scientific.substr(0, exponent_at)) {
        if (character != '.')
            digits.push_back(character);
    }
    int exponent = 0;
    auto exponent_text = scientific.substr(exponent_at + 1);
    // std::from_chars accepts a leading minus but not a plus.
    if (exponent_text.front() == '+')
        exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    // value = digits × 10^k, and the decimal point sits kk digits from the left.
    int const length = static_cast<int>(digits.size());
    int const k = exponent - (length - 1);
    int const kk = exponent + 1;

    // Whole numbers: 3600 has digits "36" and exponent 3, so k = 2 adds "00" before ".0". The
    // bound of 16 makes 1e15 plain and 1e16 exponential.
    if (k >= 0 && kk <= 16) {
        text += digits;
        text.append(static_cast<std::size_t>(k), '0');
        text += ".0";
    } else if (kk > 0 && kk <= 16) {
        // 12.34 has digits "1234" and exponent 1, so kk = 2 puts the point after "12".
        text += std::string_view(digits).substr(0, static_cast<std::size_t>(kk));
        text.push_back('.');
        text += std::string_view(digits).substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        text += "0.";
        // 0.001234 has exponent -3, so kk = -2 asks for two zeros. 0.00001 (kk = -4) is still
        // plain, while 1e-6 is not.
        text.append(static_cast<std::size_t>(-kk), '0');
        text += digits;
    } else if (length == 1) {
        text += digits;
        text += fmt::format("e{}", kk - 1);
    } else {
        // Several digits need a point after the first: "15" with exponent -7 becomes "1.5e-7".
        text.push_back(digits.front());
        text.push_back('.');
        text += std::string_view(digits).substr(1);
        text += fmt::format("e{}", kk - 1);
    }
    return text;
}

} // namespace brinkel
