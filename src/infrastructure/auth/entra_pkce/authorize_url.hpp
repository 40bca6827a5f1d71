#pragma once

#include <string>
#include <string_view>

#include "infrastructure/auth/entra_pkce/entra_config.hpp"
#include "infrastructure/auth/entra_pkce/pkce_values.hpp"
#include "support/result.hpp"

namespace brinkel::auth {

// The address the browser opens: the tenant's authorize endpoint under `authority` with the
// nine query pairs of an S256 code request, form-encoded. Fails with INTERNAL
// "authorize URL 구성 실패: " and the reason when the address is not an absolute web URL.
Result<std::string> pkce_authorize_url(std::string_view authority, EntraConfig const& config, PkcePair const& pair,
                                       std::string_view state, std::string_view redirect_uri);

// As above, under the process's identity platform authority.
Result<std::string> pkce_authorize_url(EntraConfig const& config, PkcePair const& pair, std::string_view state,
                                       std::string_view redirect_uri);

} // namespace brinkel::auth
