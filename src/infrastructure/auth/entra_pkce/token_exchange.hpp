#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "infrastructure/auth/entra_pkce/entra_config.hpp"
#include "infrastructure/http/http_request.hpp"

namespace brinkel::auth {

// "http://localhost:" + port + "/callback": what the authorize request names and the
// token request repeats.
std::string pkce_redirect_uri(std::uint16_t port);

// The `Host` value a browser sends for that redirect.
std::string pkce_expected_host(std::uint16_t port);

// The code exchange: a POST of six form pairs to the tenant's token endpoint under
// `authority`; no Authorization, no other header.
http::HttpRequest pkce_token_request(std::string_view authority, EntraConfig const& config, std::string_view code,
                                     std::string_view redirect_uri, std::string_view verifier);

} // namespace brinkel::auth
