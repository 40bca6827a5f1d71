/*
 * Builds the sign-in address for the browser by checking the tenant's endpoint first and then
 * adding the encoded query, with one overload supplying the process's own authority to the other.
 */
#include "infrastructure/auth/entra_pkce/authorize_url.hpp"

#include "infrastructure/auth/entra_pkce/entra_endpoints.hpp"
#include "infrastructure/auth/entra_pkce/web_address_check.hpp"
#include "infrastructure/http/form_encoding.hpp"
#include "infrastructure/http/service_endpoints.hpp"

namespace brinkel::auth {

Result<std::string> pkce_authorize_url(std::string_view authority, EntraConfig const& config, PkcePair const& pair,
                                       std::string_view state, std::string_view redirect_uri)
{
    std::string address = entra_authorize_address(authority, config.tenant);
    // Checked before the query is added, so a defect reported here concerns the authority and
    // tenant part alone.
    if (auto const defect = entra_detail::web_address_defect(address))
        return std::unexpected(AppError::internal("authorize URL 구성 실패: " + *defect));

    // Of the pair, only the challenge is sent. Under S256 it is a hash of the verifier, so the
    // address does not reveal the verifier that the token request must present.
    http::TextPairs const query{
        {"client_id", config.client_id},
        {"response_type", "code"},
        {"redirect_uri", std::string(redirect_uri)},
        {"response_mode", "query"},
        {"scope", std::string(entra_devops_scope)},
        {"state", std::string(state)},
        {"code_challenge", pair.challenge},
        {"code_challenge_method", "S256"},
        {"prompt", "select_account"},
    };
    address += '?';
    address += http::form_urlencode(query);
    return address;
}

Result<std::string> pkce_authorize_url(EntraConfig const& config, PkcePair const& pair, std::string_view state,
                                       std::string_view redirect_uri)
{
    return pkce_authorize_url(http::service_endpoints().authority, config, pair, state, redirect_uri);
}

} // namespace brinkel::auth
