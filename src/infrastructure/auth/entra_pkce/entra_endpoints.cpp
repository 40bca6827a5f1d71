/*
 * Builds the platform's v2.0 authorize and token addresses; both arguments go in as given, so a
 * trailing "/" on the authority would be doubled.
 */
#include "infrastructure/auth/entra_pkce/entra_endpoints.hpp"

#include <fmt/format.h>

namespace brinkel::auth {

std::string entra_authorize_address(std::string_view authority, std::string_view tenant)
{
    return fmt::format("{}/{}/oauth2/v2.0/authorize", authority, tenant);
}

std::string entra_token_address(std::string_view authority, std::string_view tenant)
{
    return fmt::format("{}/{}/oauth2/v2.0/token", authority, tenant);
}

} // namespace brinkel::auth
