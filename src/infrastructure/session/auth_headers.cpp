/*
 * Builds the two Authorization header values from tokens as plain string work, with no check or
 * trimming of the token.
 */
#include "infrastructure/session/auth_headers.hpp"

#include "support/base64.hpp"

namespace brinkel::session {

std::string basic_auth_header(std::string_view pat)
{
    std::string credentials;
    // One extra byte for the colon.
    credentials.reserve(pat.size() + 1);
    credentials.push_back(':');
    credentials.append(pat);
    return "Basic " + base64_encode(std::string_view(credentials));
}

std::string bearer_auth_header(std::string_view access_token)
{
    return "Bearer " + std::string(access_token);
}

} // namespace brinkel::session
