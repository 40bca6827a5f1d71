#pragma once

#include <string>
#include <string_view>

namespace brinkel::session {

// "Basic " and the padded standard Base64 of ":" and the token: HTTP Basic with an empty
// user name, as Azure DevOps takes a personal access token.
std::string basic_auth_header(std::string_view pat);

// "Bearer " and the access token unchanged.
std::string bearer_auth_header(std::string_view access_token);

} // namespace brinkel::session
