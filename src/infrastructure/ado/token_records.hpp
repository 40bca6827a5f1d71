#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "support/json/record.hpp"

namespace brinkel::ado {

// The identity platform's token answer, for the code exchange and for a refresh alike.
struct TokenResponse {
    std::string access_token;
    std::optional<std::string> refresh_token;
    std::uint64_t expires_in = 3600; // seconds
};

} // namespace brinkel::ado

namespace brinkel::json {

template <>
struct RecordTraits<ado::TokenResponse> {
    static constexpr std::string_view name = "TokenResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::TokenResponse::access_token>("access_token", Presence::required),
        field<&ado::TokenResponse::refresh_token>("refresh_token", Presence::defaulted),
        field<&ado::TokenResponse::expires_in>("expires_in", Presence::defaulted),
    };
};

} // namespace brinkel::json
