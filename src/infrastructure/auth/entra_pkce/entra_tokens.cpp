/*
 * Turns a token answer's JSON body into tokens with an absolute expiry. The one-argument form
 * passes the current system time to the other, which reads the record, checks that the expiry fits
 * the clock and only then adds it.
 */
#include "infrastructure/auth/entra_pkce/entra_tokens.hpp"

#include <cstdint>
#include <limits>

#include "infrastructure/ado/token_records.hpp"
#include "support/json/record.hpp"

namespace brinkel::auth {

Result<EntraTokens> parse_token_response(std::string_view body, std::chrono::system_clock::time_point read_at)
{
    auto record = json::read_record<ado::TokenResponse>(body);
    if (!record)
        return std::unexpected(AppError::mapping_failed("token response: " + record.error().display()));

    using Clock = std::chrono::system_clock;
    // Whole seconds left before the clock's last instant; beyond that the sum would wrap.
    auto const headroom = std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max() - read_at);
    // Checked before the cast and the sum below, so the lifetime fits a signed count and the
    // addition cannot overflow.
    if (headroom.count() < 0 || record->expires_in > static_cast<std::uint64_t>(headroom.count()))
        return std::unexpected(AppError::mapping_failed("token response: expires_in is out of range"));

    // With a lifetime of 3600, the expiry is one hour after `read_at`.
    return EntraTokens{
        .access_token = std::move(record->access_token),
        .refresh_token = std::move(record->refresh_token),
        .expires_at = read_at + std::chrono::seconds(static_cast<std::int64_t>(record->expires_in)),
    };
}

Result<EntraTokens> parse_token_response(std::string_view body)
{
    return parse_token_response(body, std::chrono::system_clock::now());
}

} // namespace brinkel::auth
