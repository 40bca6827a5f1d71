/*
 * Runs one browser sign-in from start to tokens. It binds a loopback port, builds the redirect
 * address and the one-time secrets around it, opens the browser, waits for the callback and trades
 * the received code for tokens. The state given to the authorize address is also what the callback
 * server is handed, and the verifier is kept for the exchange.
 */
#include "infrastructure/auth/entra_pkce/pkce_login.hpp"

#include <variant>

#include "infrastructure/auth/entra_pkce/authorize_url.hpp"
#include "infrastructure/auth/entra_pkce/callback_server.hpp"
#include "infrastructure/auth/entra_pkce/entra_diagnostics.hpp"
#include "infrastructure/auth/entra_pkce/loopback_socket.hpp"
#include "infrastructure/auth/entra_pkce/oauth_error.hpp"
#include "infrastructure/auth/entra_pkce/pkce_values.hpp"
#include "infrastructure/auth/entra_pkce/token_exchange.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "support/diagnostics.hpp"

namespace brinkel::auth {
namespace {

// Turns each way the wait can end into either the code or an error; the code and the error are
// moved out of the visited result.
struct WaitVerdict {
    Result<std::string> operator()(CallbackCode& received) const { return std::move(received.code); }
    Result<std::string> operator()(AppError& error) const { return std::unexpected(std::move(error)); }
    Result<std::string> operator()(WaitEnd ended) const
    {
        if (ended == WaitEnd::cancelled) {
            diag_info(entra_pkce_target, "PKCE 로그인 취소");
            return std::unexpected(AppError(AppErrorKind::auth_login_cancelled));
        }
        diag_info(entra_pkce_target, "PKCE 콜백 대기 timeout");
        return std::unexpected(AppError(AppErrorKind::auth_login_timeout));
    }
};

// Answers outside 200-299 go to the OAuth error table. The expiry is counted from the wall clock
// after the answer has arrived, not from when the request was sent.
Result<EntraTokens> exchange_code(PkceLoginServices const& services, EntraConfig const& config,
                                  PkceLoginEnvironment const& environment, std::string_view code,
                                  std::string_view redirect_uri, std::string_view verifier)
{
    auto const response = TRY(services.transport->send(
        pkce_token_request(environment.authority, config, code, redirect_uri, verifier)));
    if (response.status < 200 || response.status > 299)
        return std::unexpected(map_oauth_error(response.status, response.body));
    return parse_token_response(response.body, environment.wall_clock->now());
}

} // namespace

PkceLoginEnvironment default_pkce_login_environment()
{
    // Static, because the returned environment holds bare pointers to both clocks.
    static SteadyMonotonicClock const steady_clock;
    static SystemWallClock const system_clock;
    return {.authority = http::service_endpoints().authority, .clock = &steady_clock, .wall_clock = &system_clock};
}

Result<EntraTokens> run_pkce_loopback_login(PkceLoginServices const& services, EntraConfig const& config,
                                            CancelReceiver cancel, std::chrono::milliseconds time_limit,
                                            PkceLoginEnvironment const& environment)
{
    // Listening starts before the browser opens, so even an immediate redirect finds an open port.
    // The port must also be known first, as the redirect address and expected host are built from
    // it.
    auto listener = TRY(LoopbackListener::bind());
    std::uint16_t const port = TRY(listener.local_port());
    std::string const redirect_uri = pkce_redirect_uri(port);
    std::string const expected_host = pkce_expected_host(port);

    PkcePair const pair = pkce_new_verifier_and_challenge();
    std::string const state = pkce_new_state();
    std::string const authorize_url =
        TRY(pkce_authorize_url(environment.authority, config, pair, state, redirect_uri));

    diag_info(entra_pkce_target, "PKCE 로그인 시작");
    TRY(services.opener->open_url(authorize_url));

    // The deadline is set after the browser call returns, so a slow launch takes nothing from the
    // time limit.
    CallbackWaitBounds const bounds{
        .clock = *environment.clock,
        .deadline = environment.clock->now() + time_limit,
        .cancel = cancel,
    };
    CallbackServeResult served = serve_pkce_callback(listener, expected_host, state, bounds);
    // The browser already shows its page; nothing more is read from the loopback.
    listener.close();
    // A cancelled, timed-out or refused wait ends the sign-in here, before any token request is
    // sent.
    std::string const code = TRY(std::visit(WaitVerdict{}, served));

    // The same redirect address as in the authorize request, as OAuth requires the two to match.
    return exchange_code(services, config, environment, code, redirect_uri, pair.verifier);
}

} // namespace brinkel::auth
