/*
 * Forms the loopback redirect and its host text, and builds the POST that trades an authorization
 * code for tokens. Nothing is sent here; the caller gets a finished request. Both address helpers
 * format the port they are given, so they agree only when called with the same one.
 */
#include "infrastructure/auth/entra_pkce/token_exchange.hpp"

#include <fmt/format.h>

#include "infrastructure/auth/entra_pkce/entra_endpoints.hpp"

namespace brinkel::auth {

std::string pkce_redirect_uri(std::uint16_t port) { return fmt::format("http://localhost:{}/callback", port); }

std::string pkce_expected_host(std::uint16_t port) { return fmt::format("localhost:{}", port); }

http::HttpRequest pkce_token_request(std::string_view authority, EntraConfig const& config, std::string_view code,
                                     std::string_view redirect_uri, std::string_view verifier)
{
    auto request = http::http_request(http::HttpMethod::post, entra_token_address(authority, config.tenant), std::nullopt);
    // Has to be set before `request` is moved into the form call below.
    request.max_body_bytes = token_answer_limit;
    // Proof of the exchange is the plain verifier, whose challenge went out with the authorize
    // request; no client secret is among the pairs.
    return http::http_request_set_form_body(std::move(request), {
                                                                    {"client_id", config.client_id},
                                                                    {"grant_type", "authorization_code"},
                                                                    {"code", std::string(code)},
                                                                    {"redirect_uri", std::string(redirect_uri)},
                                                                    {"scope", std::string(entra_devops_scope)},
                                                                    {"code_verifier", std::string(verifier)},
                                                                });
}

} // namespace brinkel::auth
