#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "infrastructure/auth/stored_credential.hpp"
#include "infrastructure/session/auth_session_manager.hpp"

namespace brinkel::session {

// Whole seconds from the Unix epoch, fractions dropped; 0 for an instant before it.
std::uint64_t epoch_seconds_of(std::chrono::system_clock::time_point instant);

// The epoch plus that many seconds, held at the clock's last instant when it cannot hold
// more, so a stored value never overflows.
std::chrono::system_clock::time_point instant_of_epoch_seconds(std::uint64_t seconds);

// None when the record's method is not an AuthMethod word (letter case included).
std::optional<EntraSession> entra_session_from_record(auth::StoredCredential::Entra const& record);

auth::StoredCredential entra_record_of(AuthMethod method, std::string_view tenant, auth::EntraTokens const& tokens);

} // namespace brinkel::session
