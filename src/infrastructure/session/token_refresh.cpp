/*
 * Builds the form POST that exchanges a refresh token at a tenant's Entra token endpoint, and
 * turns an error answer to such a request into an AppError. The two functions do not call each
 * other: the caller sends the request and passes the status and body of a refusal to the second
 * one. Nothing is kept between calls.
 */
#include "infrastructure/session/token_refresh.hpp"

#include <string>

#include "infrastructure/auth/entra_pkce/entra_endpoints.hpp"
#include "infrastructure/auth/entra_pkce/oauth_error.hpp"

namespace brinkel::session {

http::HttpRequest entra_refresh_request(std::string_view authority, auth::EntraConfig const& config,
                                        std::string_view refresh_token)
{
    auto request = http::http_request(http::HttpMethod::post, auth::entra_token_address(authority, config.tenant),
                                      std::nullopt);
    request.max_body_bytes = auth::token_answer_limit;
    return http::http_request_set_form_body(std::move(request), {
                                                                    {"grant_type", "refresh_token"},
                                                                    {"client_id", config.client_id},
                                                                    {"refresh_token", std::string(refresh_token)},
                                                                    {"scope", std::string(auth::entra_devops_scope)},
                                                                });
}

AppError refresh_failure(std::uint16_t status, std::string_view body)
{
    AppError mapped = auth::map_oauth_error(status, body);
    // For these four kinds a fresh error is returned instead of the mapped one, so whatever detail
    // the mapped error carried is dropped.
    switch (mapped.kind()) {
    case AppErrorKind::auth_login_expired:
    case AppErrorKind::auth_access_denied:
    case AppErrorKind::auth_grant_invalid:
    case AppErrorKind::auth_pat_invalid:
        return AppError(AppErrorKind::auth_token_expired);
    default:
        return mapped;
    }
}

} // namespace brinkel::session
