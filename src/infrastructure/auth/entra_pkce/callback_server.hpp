#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "infrastructure/auth/entra_pkce/callback_request.hpp"
#include "infrastructure/auth/entra_pkce/callback_wait.hpp"
#include "infrastructure/auth/entra_pkce/loopback_socket.hpp"

namespace brinkel::auth {

inline constexpr std::size_t callback_read_piece_bytes = 1024;
// A head that grows past this before its blank line is refused.
inline constexpr std::size_t callback_head_limit_bytes = 8192;
// From the accept; a silent client cannot hold the one-at-a-time loop longer.
inline constexpr std::chrono::seconds callback_head_time_limit{5};
// The refused request with this number ends the sign-in, after its answer.
inline constexpr std::uint32_t callback_refusal_limit = 8;

// The code, the error that ends the sign-in, or the outside event that ended the wait.
using CallbackServeResult = std::variant<CallbackCode, AppError, WaitEnd>;

// Serves the browser's redirect: one connection at a time, one request each, every one
// answered and closed. Returns at the first code or failure, at the refused request that
// reaches the limit (AUTH_GRANT_INVALID), on an accept failure (INTERNAL "콜백 수신 실패: "
// and the reason), or as soon as the bounds end the wait, dropping the open connection.
CallbackServeResult serve_pkce_callback(LoopbackListener const& listener, std::string_view expected_host,
                                        std::string_view expected_state, CallbackWaitBounds const& bounds);

} // namespace brinkel::auth
