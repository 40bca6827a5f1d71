#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace brinkel::ado {

struct AuthorizedRequest {
    std::uint64_t generation = 0; // the session generation before the header was made
    std::string header;           // the complete Authorization value
};

// What the Azure DevOps repositories need of the sign-in session: a header for a request of
// one organisation (or of none), and a way to refuse a result that arrived after the
// signed-in account changed.
class RequestAuthorizer {
public:
    virtual ~RequestAuthorizer() = default;

    virtual Result<std::string> auth_authorization_header(std::optional<std::string_view> organization) = 0;
    virtual Result<AuthorizedRequest> auth_authorize_request(std::optional<std::string_view> organization) = 0;
    // ADO_UNAUTHORIZED when the generation moved since `generation` was taken.
    virtual Status auth_check_session_generation(std::uint64_t generation) const = 0;
    virtual std::uint64_t session_generation() const = 0;
};

} // namespace brinkel::ado
