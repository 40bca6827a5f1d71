#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "domain/account_enums.hpp"
#include "domain/secret_store.hpp"
#include "infrastructure/ado/request_authorizer.hpp"
#include "infrastructure/auth/entra_pkce/entra_tokens.hpp"
#include "infrastructure/auth/entra_pkce/pending_login.hpp"
#include "infrastructure/auth/entra_pkce/pkce_login.hpp"
#include "infrastructure/auth/entra_pkce/url_opener.hpp"
#include "infrastructure/http/http_transport.hpp"
#include "support/result.hpp"
#include "support/wall_clock.hpp"

namespace brinkel::session {

inline constexpr std::string_view auth_target = "brinkel_lib::infrastructure::auth";
inline constexpr std::string_view entra_secret_key = "@entra";

// An access token with this much or less left is refreshed before it is used.
inline constexpr std::chrono::seconds refresh_margin{60};

// The Entra sign-in held in memory. Secrets: no operator<< on purpose.
struct EntraSession {
    std::string tenant; // as resolved at sign-in; kept unchanged by refreshes
    std::string access_token;
    std::chrono::system_clock::time_point expires_at;
    std::optional<std::string> refresh_token;
    AuthMethod method = AuthMethod::entra_pkce;
};

// Who is signed in and with what, guarded by the manager's lock.
struct AuthState {
    std::optional<EntraSession> entra;
    std::map<std::string, std::string, std::less<>> pats; // organisation, exact bytes -> token
    // The keys (organisations, "@entra") of the sign-ins the keyring could not keep: they live
    // here only and end with the process.
    std::set<std::string, std::less<>> session_only;
    // Rises with every successful sign-in and every sign-out, never with a refresh, so a
    // result fetched for one account is never shown under another.
    std::uint64_t session_generation = 0;
};

struct AuthSessionOptions {
    std::string authority;                   // the identity platform's base, no trailing "/"
    std::shared_ptr<WallClock const> clock;  // token expiry
};

// The process's authority and the system wall clock.
AuthSessionOptions default_auth_session_options();

// The one holder of the signed-in credentials. Stored sign-ins are loaded once per run, on
// the first operation that needs them; every change is written to the SecretStore before
// memory changes. Where the keyring cannot be reached or refuses a write, a sign-in is held
// in memory for this run only, and a keyring that answers later is used from the next
// sign-in on. The state lock is never held across a network request.
class AuthSessionManager final : public ado::RequestAuthorizer {
public:
    AuthSessionManager(std::shared_ptr<http::HttpTransport> transport, std::shared_ptr<SecretStore> secret_store,
                       std::shared_ptr<auth::UrlOpener> url_opener,
                       AuthSessionOptions options = default_auth_session_options());

    Status restore_stored_session();

    // A PAT the caller has already checked against the profile service.
    Status auth_sign_in_with_pat(std::string_view organization, std::string_view pat);
    Status auth_complete_entra_sign_in(std::string_view tenant, auth::EntraTokens const& tokens);
    // One organisation's PAT, or every stored sign-in. Raises the generation first, even
    // when it then fails.
    Status auth_sign_out(std::optional<std::string_view> organization);

    Result<std::optional<AuthMethod>> auth_current_method();
    // Whether a sign-in in effect is held in memory only, because the keyring could not keep it.
    bool auth_held_for_session_only() const;
    // Ascending by bytes.
    Result<std::vector<std::string>> auth_pat_organizations();

    Result<std::string> auth_authorization_header(std::optional<std::string_view> organization) override;
    Result<ado::AuthorizedRequest> auth_authorize_request(std::optional<std::string_view> organization) override;
    Status auth_check_session_generation(std::uint64_t generation) const override;
    std::uint64_t session_generation() const override;

    std::shared_ptr<http::HttpTransport> const& transport() const { return transport_; }
    auth::PkceLoginServices pkce_services() const { return {transport_, url_opener_}; }
    std::shared_ptr<auth::PendingLoginSlot> const& pending_login() const { return pending_login_; }
    WallClock const& clock() const { return *options_.clock; }

private:
    // Writes "@entra" and indexes it; memory is not touched. Callers hold the write lock.
    Status save_entra_session(AuthMethod method, std::string_view tenant, auth::EntraTokens const& tokens);
    Status refresh_entra_session();
    // After a failed keyring write of `key`: holds it for this run only when the keyring is
    // unavailable (the failure is kept from the caller), else hands the failure on.
    // Callers hold the write lock.
    Status hold_for_session_only(std::string_view key, AppError const& failure);
    // A sign-out may leave the keyring alone when it holds nothing of ours that memory knows of.
    bool held_from_keyring(std::string_view key) const;
    bool access_token_due(EntraSession const& session) const;

    std::shared_ptr<http::HttpTransport> transport_;
    std::shared_ptr<SecretStore> secret_store_;
    std::shared_ptr<auth::UrlOpener> url_opener_;
    std::shared_ptr<auth::PendingLoginSlot> pending_login_;
    AuthSessionOptions options_;

    mutable std::shared_mutex mutex_;
    AuthState state_;
    std::atomic<bool> restored_{false};
};

// The new_auth_session_manager of setup: touches neither the store nor the network.
std::shared_ptr<AuthSessionManager> new_auth_session_manager(std::shared_ptr<http::HttpTransport> transport,
                                                             std::shared_ptr<SecretStore> secret_store,
                                                             std::shared_ptr<auth::UrlOpener> url_opener,
                                                             AuthSessionOptions options = default_auth_session_options());

} // namespace brinkel::session
