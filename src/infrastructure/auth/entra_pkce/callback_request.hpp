#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "support/app_error.hpp"

namespace brinkel::auth {

// The authorisation code the browser brought back: a secret.
struct CallbackCode {
    std::string code;
};

// Answered with this status (400, 404 or 405) and counted; the sign-in goes on.
struct CallbackRefused {
    std::uint16_t status;

    bool operator==(CallbackRefused const&) const = default;
};

// Answered with the failure page; the sign-in ends with this error.
struct CallbackFailed {
    AppError error;
};

using CallbackOutcome = std::variant<CallbackCode, CallbackRefused, CallbackFailed>;

// Judges one request head (the text before its blank line). The provider's error and a
// missing code are believed only under the expected state, so another page cannot end the
// sign-in; it can only use up the refused-request budget.
CallbackOutcome parse_pkce_callback(std::string_view request, std::string_view expected_host,
                                    std::string_view expected_state);

} // namespace brinkel::auth
