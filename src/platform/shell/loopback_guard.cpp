/*
 * Checks the Host, Origin and Authorization values of a request to the loopback server.
 */
#include "platform/shell/loopback_guard.hpp"

#include <string>

#include <fmt/format.h>
#include <openssl/crypto.h>

namespace brinkel::platform {

bool loopback_host_allowed(std::string_view host, std::uint16_t port)
{
    return host == fmt::format("127.0.0.1:{}", port) || host == fmt::format("localhost:{}", port);
}

// Compares with the request's own host, so it means something only once loopback_host_allowed has
// accepted that host.
bool loopback_origin_allowed(std::optional<std::string_view> origin, std::string_view host)
{
    // Same-origin navigations and GETs send no Origin at all.
    return !origin || *origin == fmt::format("http://{}", host);
}

bool bearer_token_matches(std::string_view authorization, std::string_view token)
{
    constexpr std::string_view scheme = "Bearer ";
    // Without the empty test, a bare "Bearer " would match an unset token.
    if (token.empty() || !authorization.starts_with(scheme))
        return false;
    auto presented = authorization.substr(scheme.size());
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must agree
    // first.
    if (presented.size() != token.size())
        return false;
    return CRYPTO_memcmp(presented.data(), token.data(), token.size()) == 0;
}

} // namespace brinkel::platform
