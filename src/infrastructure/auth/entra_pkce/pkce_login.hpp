#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "infrastructure/auth/entra_pkce/cancel_channel.hpp"
#include "infrastructure/auth/entra_pkce/entra_config.hpp"
#include "infrastructure/auth/entra_pkce/entra_tokens.hpp"
#include "infrastructure/auth/entra_pkce/url_opener.hpp"
#include "infrastructure/http/http_transport.hpp"
#include "support/monotonic_clock.hpp"
#include "support/result.hpp"
#include "support/wall_clock.hpp"

namespace brinkel::auth {

// How long a browser sign-in waits for its redirect.
inline constexpr std::chrono::seconds pkce_login_time_limit{300};

// The transport-and-opener pair the session manager hands to every browser sign-in.
struct PkceLoginServices {
    std::shared_ptr<http::HttpTransport> transport;
    std::shared_ptr<UrlOpener> opener;
};

// What the flow reads of its surroundings. The defaults are the real ones; tests point the
// authority at a local fake and drive the clocks by hand.
struct PkceLoginEnvironment {
    std::string authority;          // the identity platform's base address, no trailing "/"
    MonotonicClock const* clock;    // the time limit and each connection's head deadline
    WallClock const* wall_clock;    // the tokens' expiry
};

// The process's authority, the steady clock and the system wall clock.
PkceLoginEnvironment default_pkce_login_environment();

// One browser sign-in: binds the loopback listener, opens the authorize address, waits at
// most `time_limit` for the redirect (AUTH_LOGIN_TIMEOUT) unless `cancel` completes first
// (AUTH_LOGIN_CANCELLED), then exchanges the code. The time limit covers the wait alone.
// Blocks the calling task throughout; stores nothing.
Result<EntraTokens> run_pkce_loopback_login(PkceLoginServices const& services, EntraConfig const& config,
                                            CancelReceiver cancel, std::chrono::milliseconds time_limit,
                                            PkceLoginEnvironment const& environment = default_pkce_login_environment());

} // namespace brinkel::auth
