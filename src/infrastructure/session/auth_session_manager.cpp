/*
 * Keeps the sign-ins in memory, mirrors them in the secret store and turns them into Authorization
 * headers. Sign-in, sign-out and header requests run restore_stored_session before they lock,
 * because it takes the write lock itself and mutex_ is not recursive. Sign-in and sign-out then
 * write the store and state_ under one write lock. A refresh copies what it needs, sends its
 * request unlocked and locks again to store the tokens. The session generation ties these
 * together: work that spans an unlocked stretch notes it first and compares it afterwards.
 */
#include "infrastructure/session/auth_session_manager.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

#include "infrastructure/auth/entra_pkce/entra_config.hpp"
#include "infrastructure/auth/secret_index.hpp"
#include "infrastructure/auth/stored_credential.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "infrastructure/session/auth_headers.hpp"
#include "infrastructure/session/entra_session_record.hpp"
#include "infrastructure/session/pat_organization.hpp"
#include "infrastructure/session/token_refresh.hpp"
#include "support/diagnostics.hpp"

namespace brinkel::session {
namespace {

constexpr std::string_view unknown_method_message = "알 수 없는 Entra 인증 방식이 저장되어 있어 세션을 복원하지 않습니다";

constexpr std::string_view restore_unavailable_message = "보안 저장소를 사용할 수 없어 저장된 로그인을 불러오지 않습니다";
constexpr std::string_view session_only_message = "보안 저장소를 사용할 수 없어 로그인을 이번 실행 동안만 메모리에 유지합니다";

// Answers both a missing Entra session and a session that changed during the work, so the kind
// alone does not tell a caller which it was.
AppError unauthorized()
{
    return AppError(AppErrorKind::ado_unauthorized);
}

// The cause is the keyring's own description, such as a missing session bus; it carries no secret.
void warn_keyring_unavailable(std::string_view message, AppError const& cause)
{
    if (diag_enabled())
        diag_warn(auth_target, message, {{"error", app_error_message(cause)}});
}

} // namespace

AuthSessionOptions default_auth_session_options()
{
    return {.authority = http::service_endpoints().authority, .clock = std::make_shared<SystemWallClock>()};
}

// Only stores its collaborators; credentials are first read by restore_stored_session. The
// pending-login slot is created here and shared through pending_login().
AuthSessionManager::AuthSessionManager(std::shared_ptr<http::HttpTransport> transport,
                                       std::shared_ptr<SecretStore> secret_store,
                                       std::shared_ptr<auth::UrlOpener> url_opener, AuthSessionOptions options)
    : transport_(std::move(transport)),
      secret_store_(std::move(secret_store)),
      url_opener_(std::move(url_opener)),
      pending_login_(std::make_shared<auth::PendingLoginSlot>()),
      options_(std::move(options))
{
}

std::shared_ptr<AuthSessionManager> new_auth_session_manager(std::shared_ptr<http::HttpTransport> transport,
                                                             std::shared_ptr<SecretStore> secret_store,
                                                             std::shared_ptr<auth::UrlOpener> url_opener,
                                                             AuthSessionOptions options)
{
    return std::make_shared<AuthSessionManager>(std::move(transport), std::move(secret_store), std::move(url_opener),
                                                std::move(options));
}

Status AuthSessionManager::restore_stored_session()
{
    // Fast path without the lock. The acquire pairs with the release store at the end, so whoever
    // sees true also sees the state_ that was loaded before it.
    if (restored_.load(std::memory_order_acquire))
        return {};
    auto const keys = auth::read_secret_index(*secret_store_);
    if (!keys && !is_keyring_unavailable(keys.error()))
        return std::unexpected(keys.error());
    // Two first callers may both have read the index; the one that gets the lock second finds the
    // flag set and must not load over what has changed since.
    std::unique_lock lock(mutex_);
    if (restored_.load(std::memory_order_acquire))
        return {};
    // Without a keyring nothing can be read back, so no one is signed in; asking it again on
    // every call would only meet the same failure.
    std::optional<AppError> unreachable;
    if (!keys)
        unreachable = keys.error();
    for (auto const& key : keys ? *keys : std::vector<std::string>{}) {
        auto const value = secret_store_->get_secret(key);
        if (!value && is_keyring_unavailable(value.error())) {
            // Sign-ins read before this key stay in effect; the remaining keys are not asked for.
            unreachable = value.error();
            break;
        }
        // Any other failure leaves restored_ false, so the next call starts over and
        // insert_or_assign overwrites what was already loaded.
        if (!value)
            return std::unexpected(value.error());
        // A sign-out that deleted the secret but could not update the index leaves such a key
        // behind; it must not block the other sign-ins.
        if (!*value)
            continue;
        auto const credential = auth::read_stored_credential(**value);
        if (!credential)
            continue;
        // The kind of the record, not its key, decides where it goes. Whatever is not a Pat is
        // taken as Entra below, so a third alternative in the variant would make std::get throw.
        if (auto const* pat = std::get_if<auth::StoredCredential::Pat>(&credential->value)) {
            state_.pats.insert_or_assign(key, pat->pat);
            continue;
        }
        auto session = entra_session_from_record(std::get<auth::StoredCredential::Entra>(credential->value));
        if (!session) {
            diag_warn(auth_target, unknown_method_message);
            continue;
        }
        state_.entra = std::move(*session);
    }
    if (unreachable)
        warn_keyring_unavailable(restore_unavailable_message, *unreachable);
    // Set last, and also after an unavailable keyring: from here on state_ alone says who is
    // signed in.
    restored_.store(true, std::memory_order_release);
    return {};
}

Status AuthSessionManager::auth_sign_in_with_pat(std::string_view organization, std::string_view pat)
{
    if (!is_acceptable_pat_organization(organization))
        return std::unexpected(AppError(AppErrorKind::auth_pat_invalid));
    // Encoded before anything is locked or written, so a credential that cannot be encoded changes
    // nothing.
    auto const text = TRY(auth::write_stored_credential({auth::StoredCredential::Pat{std::string(pat)}}));
    TRY(restore_stored_session());
    std::unique_lock lock(mutex_);
    // Inside the lambda a failing TRY ends only the lambda, so the failure can still be weighed
    // below: an unavailable keyring leads to a memory-only sign-in, anything else ends the call.
    auto const kept = [&]() -> Status {
        TRY(secret_store_->set_secret(organization, text));
        if (auto indexed = auth::add_to_secret_index(*secret_store_, organization); !indexed) {
            // An unindexed secret would survive a sign-out of everything; its own deletion
            // failing cannot be helped and must not hide why the sign-in failed.
            (void)secret_store_->delete_secret(organization);
            return indexed;
        }
        // The keyring has it now, so a mark from an earlier memory-only sign-in must go, or
        // auth_held_for_session_only would go on reporting it.
        state_.session_only.erase(std::string(organization));
        return {};
    }();
    if (!kept)
        TRY(hold_for_session_only(organization, kept.error()));
    // Reached only once the token is stored or accepted for this run; a failure returned above
    // leaves the generation and the remembered token as they were.
    ++state_.session_generation;
    state_.pats.insert_or_assign(std::string(organization), std::string(pat));
    return {};
}

Status AuthSessionManager::hold_for_session_only(std::string_view key, AppError const& failure)
{
    if (!is_keyring_unavailable(failure))
        return std::unexpected(failure);
    warn_keyring_unavailable(session_only_message, failure);
    state_.session_only.insert(std::string(key));
    return {};
}

// Answers from memory without asking the keyring. With an Entra session present and "@entra" in
// session_only, held is true but the result is false; without the mark it is true. Callers hold
// the lock.
bool AuthSessionManager::held_from_keyring(std::string_view key) const
{
    bool const held = key == entra_secret_key ? state_.entra.has_value() : state_.pats.contains(key);
    return held && !state_.session_only.contains(key);
}

Status AuthSessionManager::save_entra_session(AuthMethod method, std::string_view tenant,
                                              auth::EntraTokens const& tokens)
{
    auto const text = TRY(auth::write_stored_credential(entra_record_of(method, tenant, tokens)));
    // The secret goes first and needs no rollback if indexing fails, unlike a PAT: its key is
    // fixed, and a full sign-out deletes it without the index.
    TRY(secret_store_->set_secret(entra_secret_key, text));
    return auth::add_to_secret_index(*secret_store_, entra_secret_key);
}

Status AuthSessionManager::auth_complete_entra_sign_in(std::string_view tenant, auth::EntraTokens const& tokens)
{
    TRY(restore_stored_session());
    std::unique_lock lock(mutex_);
    if (auto saved = save_entra_session(AuthMethod::entra_pkce, tenant, tokens); saved)
        state_.session_only.erase(std::string(entra_secret_key));
    else
        TRY(hold_for_session_only(entra_secret_key, saved.error()));
    // Replaces an earlier Entra session but leaves the PATs, which still take precedence for their
    // own organisations.
    ++state_.session_generation;
    state_.entra = EntraSession{
        .tenant = std::string(tenant),
        .access_token = tokens.access_token,
        .expires_at = tokens.expires_at,
        .refresh_token = tokens.refresh_token,
        .method = AuthMethod::entra_pkce,
    };
    return {};
}

Status AuthSessionManager::auth_sign_out(std::optional<std::string_view> organization)
{
    TRY(restore_stored_session());
    std::unique_lock lock(mutex_);
    // Raised before the store is touched, so a refresh in flight finds another number and drops
    // its tokens whatever the deletions below return.
    ++state_.session_generation;
    if (organization) {
        // No PAT can be stored under such a name, and it could name the store's own entries.
        if (!is_acceptable_pat_organization(*organization))
            return {};
        // The secret goes before its index entry: if the second step fails, the key is still
        // listed and a later full sign-out finds it.
        auto const forgotten = [&]() -> Status {
            TRY(secret_store_->delete_secret(*organization));
            return auth::remove_from_secret_index(*secret_store_, *organization);
        }();
        // A sign-in held for this run only is gone with memory, whether or not the keyring answers.
        if (!forgotten && (held_from_keyring(*organization) || !is_keyring_unavailable(forgotten.error())))
            return forgotten;
        if (auto const found = state_.pats.find(*organization); found != state_.pats.end())
            state_.pats.erase(found);
        if (auto const found = state_.session_only.find(*organization); found != state_.session_only.end())
            state_.session_only.erase(found);
        return {};
    }
    auto const forgotten = [&]() -> Status {
        auto const keys = TRY(auth::read_secret_index(*secret_store_));
        for (auto const& key : keys)
            TRY(secret_store_->delete_secret(key));
        // Also when the index lost it: no Entra token may stay behind a full sign-out.
        TRY(secret_store_->delete_secret(entra_secret_key));
        // The index goes last, so after a failure part-way a repeated sign-out still has the list
        // of keys to delete.
        return secret_store_->delete_secret(auth::secret_index_key);
    }();
    // With an unavailable keyring, one PAT restored from it is enough to return the failure and
    // keep all of memory, since that PAT would come back on the next run. If every sign-in is
    // marked session_only, or there is none, memory is cleared and the sign-out succeeds.
    if (!forgotten) {
        bool const any_from_keyring
            = held_from_keyring(entra_secret_key)
              || std::ranges::any_of(state_.pats, [&](auto const& entry) { return held_from_keyring(entry.first); });
        if (any_from_keyring || !is_keyring_unavailable(forgotten.error()))
            return forgotten;
    }
    state_.entra.reset();
    state_.pats.clear();
    state_.session_only.clear();
    return {};
}

Result<std::optional<AuthMethod>> AuthSessionManager::auth_current_method()
{
    TRY(restore_stored_session());
    std::shared_lock lock(mutex_);
    // Entra wins when both kinds are held.
    if (state_.entra)
        return state_.entra->method;
    if (!state_.pats.empty())
        return AuthMethod::pat;
    return std::nullopt;
}

// Needs no restore first: sign-ins loaded from the store are never marked session_only, so loading
// them could not change the answer.
bool AuthSessionManager::auth_held_for_session_only() const
{
    std::shared_lock lock(mutex_);
    return (state_.entra && state_.session_only.contains(entra_secret_key))
           || std::ranges::any_of(state_.pats, [&](auto const& entry) { return state_.session_only.contains(entry.first); });
}

Result<std::vector<std::string>> AuthSessionManager::auth_pat_organizations()
{
    TRY(restore_stored_session());
    std::vector<std::string> organizations;
    {
        std::shared_lock lock(mutex_);
        for (auto const& entry : state_.pats)
            organizations.push_back(entry.first);
    }
    std::sort(organizations.begin(), organizations.end());
    return organizations;
}

bool AuthSessionManager::access_token_due(EntraSession const& session) const
{
    auto const now = options_.clock->now();
    // Compared as now + margin, which cannot overflow below the clock's last minute.
    if (now > std::chrono::system_clock::time_point::max() - refresh_margin)
        return true;
    // The bound is inclusive: at 12:00:00 a token expiring at 12:01:00 is due, one expiring at
    // 12:01:01 is not.
    return session.expires_at <= now + refresh_margin;
}

// The organisation's own PAT comes first, then the Entra session. Without an organisation only
// Entra can answer, so a user with nothing but PATs gets ado_unauthorized.
Result<std::string> AuthSessionManager::auth_authorization_header(std::optional<std::string_view> organization)
{
    TRY(restore_stored_session());
    if (organization) {
        std::shared_lock lock(mutex_);
        if (auto const found = state_.pats.find(*organization); found != state_.pats.end())
            return basic_auth_header(found->second);
    }
    bool due = false;
    {
        // This lock must end before the refresh, which takes mutex_ for writing and would deadlock
        // against it.
        std::shared_lock lock(mutex_);
        if (!state_.entra)
            return std::unexpected(unauthorized());
        due = access_token_due(*state_.entra);
    }
    if (due)
        TRY(refresh_entra_session());
    std::shared_lock lock(mutex_);
    // Asked again because a sign-out may have come between the locks.
    if (!state_.entra)
        return std::unexpected(unauthorized());
    return bearer_auth_header(state_.entra->access_token);
}

Status AuthSessionManager::refresh_entra_session()
{
    std::optional<std::string> refresh_token;
    std::string tenant;
    AuthMethod method = AuthMethod::entra_pkce;
    std::uint64_t generation = 0;
    {
        // Everything the request needs is copied together with its generation, so the values
        // belong to one session and the lock is free while the network is waited for.
        std::shared_lock lock(mutex_);
        if (!state_.entra)
            return std::unexpected(unauthorized());
        refresh_token = state_.entra->refresh_token;
        tenant = state_.entra->tenant;
        method = state_.entra->method;
        generation = state_.session_generation;
    }
    if (!refresh_token)
        return std::unexpected(AppError(AppErrorKind::auth_token_expired));
    auto const config = TRY(auth::load_entra_config(tenant));
    auto const response = TRY(transport_->send(entra_refresh_request(options_.authority, config, *refresh_token)));
    if (response.status < 200 || response.status > 299)
        return std::unexpected(refresh_failure(response.status, response.body));
    auto tokens = TRY(auth::parse_token_response(response.body, options_.clock->now()));

    std::unique_lock lock(mutex_);
    // A sign-in or sign-out during the request wins: its tokens must never come back.
    if (state_.session_generation != generation)
        return std::unexpected(unauthorized());
    // A session the keyring could not keep stays in memory; a keyring gone since sign-in
    // keeps the new tokens the same way rather than failing every request.
    if (!state_.session_only.contains(entra_secret_key)) {
        if (auto saved = save_entra_session(method, tenant, tokens); !saved)
            TRY(hold_for_session_only(entra_secret_key, saved.error()));
    }
    // The generation stays as it is: auth_authorize_request compares it across this very refresh,
    // and raising it here would fail the request being authorised.
    state_.entra = EntraSession{
        .tenant = std::move(tenant),
        .access_token = std::move(tokens.access_token),
        .expires_at = tokens.expires_at,
        .refresh_token = std::move(tokens.refresh_token),
        .method = method,
    };
    return {};
}

Result<ado::AuthorizedRequest> AuthSessionManager::auth_authorize_request(std::optional<std::string_view> organization)
{
    TRY(restore_stored_session());
    // Taken before the header and checked after it. If this reads 4 and another sign-in raises it
    // to 5 during a refresh, the check fails instead of pairing one account's generation with
    // another's header.
    std::uint64_t const generation = session_generation();
    auto header = TRY(auth_authorization_header(organization));
    TRY(auth_check_session_generation(generation));
    return ado::AuthorizedRequest{.generation = generation, .header = std::move(header)};
}

Status AuthSessionManager::auth_check_session_generation(std::uint64_t generation) const
{
    // Compared for equality, so a single sign-in or sign-out since the number was taken is enough
    // to fail.
    if (session_generation() != generation)
        return std::unexpected(unauthorized());
    return {};
}

// Takes the shared lock itself; code already holding mutex_ must read state_.session_generation
// directly, as the refresh does.
std::uint64_t AuthSessionManager::session_generation() const
{
    std::shared_lock lock(mutex_);
    return state_.session_generation;
}

} // namespace brinkel::session
