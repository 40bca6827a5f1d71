/*
 * Parses a form-encoded query into decoded name and value pairs, in the order they stand. The text
 * is split at "&" and "=" first and each part decoded afterwards, so an escaped %26 or %3D stays
 * data and never acts as a separator.
 */
#include "infrastructure/auth/entra_pkce/form_decoding.hpp"

#include <optional>
#include <string>

#include "infrastructure/http/utf8_lossy.hpp"

namespace brinkel::auth::entra_detail {
namespace {

std::optional<unsigned> hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

std::string decode_component(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (c == '+') {
            bytes.push_back(' ');
            continue;
        }
        // Two more characters must follow the "%". In "%4" the test fails, and in "%2G" the second
        // digit does; either way the "%" is copied and the rest is read as ordinary text.
        if (c == '%' && i + 2 < text.size()) {
            auto const high = hex_value(text[i + 1]);
            auto const low = hex_value(text[i + 2]);
            if (high && low) {
                bytes.push_back(static_cast<char>((*high << 4) | *low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(c);
    }
    // Decoded as a whole at the end, because one character may span several escapes: %EA%B0%80 is
    // a single one.
    return http::decode_utf8_lossy(bytes).text;
}

} // namespace

http::TextPairs form_urldecode(std::string_view query)
{
    http::TextPairs pairs;
    std::size_t start = 0;
    // `start` may equal the size, as after the "&" in "a=1&"; that last piece is empty and
    // skipped.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        std::string_view const piece = query.substr(start, end - start);
        if (!piece.empty()) {
            std::size_t const equals = piece.find('=');
            std::string_view const name = piece.substr(0, equals);
            std::string_view const value = equals == std::string_view::npos ? std::string_view{} : piece.substr(equals + 1);
            pairs.emplace_back(decode_component(name), decode_component(value));
        }
        start = end + 1;
    }
    return pairs;
}

} // namespace brinkel::auth::entra_detail
