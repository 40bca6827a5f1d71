/*
 * Cuts an address into scheme, host and port with string views and returns the first defect as a
 * short text. The order is fixed: scheme, empty host, host bytes, port, so an address with several
 * defects reports the earliest. Path, query and fragment are not looked at.
 */
#include "infrastructure/auth/entra_pkce/web_address_check.hpp"

#include <cstdint>

namespace brinkel::auth::entra_detail {
namespace {

// Code points that the URL standard forbids in a host, plus controls and space.
bool is_forbidden_host_byte(char c)
{
    // Where char is signed, a byte from 0x80 up would be negative and count as a control without
    // this cast.
    auto const byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F)
        return true;
    for (char const forbidden : std::string_view("#%/:<>?@[\\]^|"))
        if (c == forbidden)
            return true;
    return false;
}

bool is_valid_port(std::string_view port)
{
    if (port.empty())
        return true;
    std::uint32_t value = 0;
    for (char const c : port) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Tested after each digit, so `value` never exceeds 655359 and cannot overflow, however
        // long the text.
        if (value > 65535)
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> web_address_defect(std::string_view address)
{
    std::string_view rest;
    for (std::string_view const scheme : {"https://", "http://"}) {
        if (address.starts_with(scheme)) {
            rest = address.substr(scheme.size());
            break;
        }
    }
    if (rest.data() == nullptr)
        return "relative URL without a base";

    std::string_view const authority = rest.substr(0, rest.find_first_of("/?#"));
    std::size_t const colon = authority.rfind(':');
    std::string_view const host = authority.substr(0, colon);
    if (host.empty())
        return "empty host";
    bool const bracketed_ip = host.size() > 2 && host.front() == '[' && host.back() == ']';
    for (char const c : bracketed_ip ? host.substr(1, host.size() - 2) : host)
        if (is_forbidden_host_byte(c) && !(bracketed_ip && c == ':'))
            return "invalid domain character";
    if (colon != std::string_view::npos && !is_valid_port(authority.substr(colon + 1)))
        return "invalid port number";
    return std::nullopt;
}

} // namespace brinkel::auth::entra_detail
