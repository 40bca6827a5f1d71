/*
 * Converts an Entra session to its stored record and back. The expiry passes through whole
 * seconds, so for instants after the epoch a restored session expires up to a second earlier,
 * never later.
 */
#include "infrastructure/session/entra_session_record.hpp"

#include <string>

#include "domain/enum_words.hpp"

namespace brinkel::session {

using std::chrono::system_clock;

std::uint64_t epoch_seconds_of(system_clock::time_point instant)
{
    // floor rounds towards the past: 1.9 s gives 1, and -0.5 s gives -1, which becomes 0 below.
    auto const since_epoch = std::chrono::floor<std::chrono::seconds>(instant.time_since_epoch());
    return since_epoch.count() < 0 ? 0 : static_cast<std::uint64_t>(since_epoch.count());
}

system_clock::time_point instant_of_epoch_seconds(std::uint64_t seconds)
{
    // With a nanosecond clock this is 9223372036; larger counts would overflow the conversion
    // below.
    auto const longest = std::chrono::duration_cast<std::chrono::seconds>(system_clock::duration::max()).count();
    if (seconds >= static_cast<std::uint64_t>(longest))
        return system_clock::time_point::max();
    return system_clock::time_point(
        std::chrono::duration_cast<system_clock::duration>(std::chrono::seconds(static_cast<std::int64_t>(seconds))));
}

std::optional<EntraSession> entra_session_from_record(auth::StoredCredential::Entra const& record)
{
    // The method is stored as a word, and one that is not recognised refuses the whole record
    // rather than falling back to a default.
    auto const method = find_word<AuthMethod>(record.method);
    if (!method)
        return std::nullopt;
    return EntraSession{
        .tenant = record.tenant,
        .access_token = record.access_token,
        .expires_at = instant_of_epoch_seconds(record.expires_at_epoch),
        .refresh_token = record.refresh_token,
        .method = *method,
    };
}

auth::StoredCredential entra_record_of(AuthMethod method, std::string_view tenant, auth::EntraTokens const& tokens)
{
    return {auth::StoredCredential::Entra{
        .access_token = tokens.access_token,
        .expires_at_epoch = epoch_seconds_of(tokens.expires_at),
        .refresh_token = tokens.refresh_token,
        .tenant = std::string(tenant),
        .method = std::string(word_of(method)),
    }};
}

} // namespace brinkel::session
