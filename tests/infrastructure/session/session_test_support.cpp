#include "tests/infrastructure/session/session_test_support.hpp"

#include <nlohmann/json.hpp>

namespace brinkel::session::testing {

// Internal like keyring_unreachable(), but without its prefix, so is_keyring_unavailable() does
// not count it: a failure set for one key is not a keyring that is out of reach.
AppError keyring_down()
{
    return AppError::internal("keyring unavailable");
}

AppError keyring_unreachable()
{
    return AppError::internal("보안 저장소 오류: Cannot autolaunch D-Bus without X11 $DISPLAY");
}

Result<std::optional<std::string>> FlakySecretStore::get_secret(std::string_view key)
{
    std::lock_guard lock(mutex_);
    if (unreachable)
        return std::unexpected(keyring_unreachable());
    // The failure sets compare plain strings and need a copy of the key, while values_ uses
    // std::less<> and is searched by the view itself.
    if (failing_gets.contains(std::string(key)))
        return std::unexpected(keyring_down());
    auto const found = values_.find(key);
    // An absent key is a success holding nullopt, which keeps "nothing stored" apart from "could
    // not read".
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

Status FlakySecretStore::set_secret(std::string_view key, std::string_view value)
{
    std::lock_guard lock(mutex_);
    if (unreachable || refusing_writes)
        return std::unexpected(keyring_unreachable());
    if (failing_sets.contains(std::string(key)))
        return std::unexpected(keyring_down());
    values_.insert_or_assign(std::string(key), std::string(value));
    return {};
}

Status FlakySecretStore::delete_secret(std::string_view key)
{
    std::lock_guard lock(mutex_);
    if (unreachable || refusing_writes)
        return std::unexpected(keyring_unreachable());
    if (failing_deletes.contains(std::string(key)))
        return std::unexpected(keyring_down());
    // Deleting an absent key succeeds, so a repeated deletion is no error.
    if (auto const found = values_.find(key); found != values_.end())
        values_.erase(found);
    return {};
}

std::optional<std::string> FlakySecretStore::value(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    auto const found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

std::set<std::string> FlakySecretStore::keys() const
{
    std::lock_guard lock(mutex_);
    std::set<std::string> keys;
    for (auto const& entry : values_)
        keys.insert(entry.first);
    return keys;
}

void FlakySecretStore::put(std::string key, std::string value)
{
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::move(key), std::move(value));
}

Result<http::HttpResponse> HookedTransport::send(http::HttpRequest request)
{
    // The hook has to run first, because the request is moved into the script afterwards. An empty
    // hook is skipped.
    if (on_send)
        on_send(request);
    return script.send(std::move(request));
}

Status NoBrowser::open_url(std::string_view)
{
    ++opened;
    return std::unexpected(AppError(AppErrorKind::auth_browser_open_failed));
}

std::chrono::system_clock::time_point test_now()
{
    return std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
}

// Runs as the default initialiser of manager, so the members it reads must stay declared above
// manager in ManagerRig.
std::shared_ptr<AuthSessionManager> ManagerRig::make() const
{
    return new_auth_session_manager(transport, store, browser,
                                    AuthSessionOptions{.authority = std::string(test_authority), .clock = clock});
}

// The time left counts from test_now(), not from the rig's clock: once that has advanced 2h, a
// token made with 30s is already expired.
auth::EntraTokens tokens_expiring_in(std::chrono::system_clock::duration left, std::string access,
                                     std::optional<std::string> refresh)
{
    return {.access_token = std::move(access), .refresh_token = std::move(refresh), .expires_at = test_now() + left};
}

std::string token_answer(std::string_view access, std::optional<std::string_view> refresh, int expires_in)
{
    nlohmann::json body{{"token_type", "Bearer"}, {"access_token", access}, {"expires_in", expires_in}};
    // Without a refresh token the field is left out of the body, not sent as null.
    if (refresh)
        body["refresh_token"] = *refresh;
    return body.dump();
}

} // namespace brinkel::session::testing
