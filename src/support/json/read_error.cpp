/*
 * Builds the wording of read failures: readers put a describe_ text after "invalid type: " or
 * "invalid value: " and a one_of list after "expected ", and display adds the position last.
 */
#include "support/json/read_error.hpp"

#include <fmt/format.h>

#include "support/float_text.hpp"

namespace brinkel::json {

std::string ReadError::display() const
{
    if (position.line == 0)
        return text;
    return fmt::format("{} at line {} column {}", text, position.line, position.column);
}

std::string one_of(std::span<std::string_view const> names)
{
    // The empty case words a record that declares no fields; read_variant_in_full puts in its own
    // text for an empty word list and doesn't come here.
    switch (names.size()) {
    case 0:
        return "there are no fields";
    case 1:
        return fmt::format("`{}`", names[0]);
    case 2:
        return fmt::format("`{}` or `{}`", names[0], names[1]);
    default: {
        std::string out = "one of ";
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0)
                out += ", ";
            out += fmt::format("`{}`", names[i]);
        }
        return out;
    }
    }
}

std::string describe_string(std::string_view text)
{
    // Quoted with the escapes a debug printer uses, so control bytes stay visible.
    std::string out = "string \"";
    // Taken as unsigned, bytes from 0x80 on don't compare as below 0x20, so UTF-8 sequences pass
    // through unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7f)
                out += fmt::format("\\u{{{:x}}}", c);
            else
                out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

std::string describe_unsigned(std::uint64_t value) { return fmt::format("integer `{}`", value); }
std::string describe_signed(std::int64_t value) { return fmt::format("integer `{}`", value); }
std::string describe_float(double value) { return fmt::format("floating point `{}`", format_f64_shortest(value)); }
std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

} // namespace brinkel::json
