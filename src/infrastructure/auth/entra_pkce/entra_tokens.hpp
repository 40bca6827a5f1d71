#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace brinkel::auth {

// What a sign-in or a refresh yields. Secrets: no operator<< on purpose, so that no test
// failure or log line can print them.
struct EntraTokens {
    std::string access_token;
    std::optional<std::string> refresh_token; // absent when the answer had none
    std::chrono::system_clock::time_point expires_at;

    bool operator==(EntraTokens const&) const = default;
};

// Reads a 2xx token answer; the expiry is `read_at` plus `expires_in` (3600 when absent).
// Fails only with MAPPING_FAILED "token response: " and the reader's message; an
// `expires_in` whose expiry no clock can hold is refused the same way.
Result<EntraTokens> parse_token_response(std::string_view body, std::chrono::system_clock::time_point read_at);

// As above, read at the current system time.
Result<EntraTokens> parse_token_response(std::string_view body);

} // namespace brinkel::auth
