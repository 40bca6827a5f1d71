#pragma once

#include <cstdint>
#include <string_view>

#include "infrastructure/auth/entra_pkce/entra_config.hpp"
#include "infrastructure/http/http_request.hpp"
#include "support/app_error.hpp"

namespace brinkel::session {

// POST of the four refresh pairs to the tenant's token endpoint; no Authorization.
http::HttpRequest entra_refresh_request(std::string_view authority, auth::EntraConfig const& config,
                                        std::string_view refresh_token);

// The identity platform's refusal of a refresh: a grant that is expired, denied or invalid
// means the user must sign in again (AUTH_TOKEN_EXPIRED); anything else as mapped.
AppError refresh_failure(std::uint16_t status, std::string_view body);

} // namespace brinkel::session
