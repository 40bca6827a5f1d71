#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "domain/secret_store.hpp"
#include "infrastructure/auth/entra_pkce/url_opener.hpp"
#include "infrastructure/session/auth_session_manager.hpp"
#include "support/wall_clock.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"
#include "tests/support/doubles/scripted_transport.hpp"

namespace brinkel::session::testing {

// A SecretStore in a map whose single operations can be made to fail, by key.
class FlakySecretStore final : public SecretStore {
public:
    Result<std::optional<std::string>> get_secret(std::string_view key) override;
    Status set_secret(std::string_view key, std::string_view value) override;
    Status delete_secret(std::string_view key) override;

    std::set<std::string> failing_gets;
    std::set<std::string> failing_sets;
    std::set<std::string> failing_deletes;
    // Every operation fails as without a session bus: the keyring cannot be reached at all.
    bool unreachable = false;
    // Reads answer; every write and deletion is refused by the keyring.
    bool refusing_writes = false;

    std::optional<std::string> value(std::string_view key) const;
    std::set<std::string> keys() const;
    void put(std::string key, std::string value);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
};

AppError keyring_down();
// What the keyring says when there is no session bus to reach it over.
AppError keyring_unreachable();

// Runs a hook the moment a request is sent, before answering from the script: a sign-in
// or sign-out "while the request is under way".
class HookedTransport final : public http::HttpTransport {
public:
    Result<http::HttpResponse> send(http::HttpRequest request) override;

    http::ScriptedTransport script;
    std::function<void(http::HttpRequest const&)> on_send;
};

class NoBrowser final : public auth::UrlOpener {
public:
    Status open_url(std::string_view url) override;
    int opened = 0;
};

inline constexpr std::string_view test_authority = "https://login.test";

// 2023-11-14T22:13:20Z.
std::chrono::system_clock::time_point test_now();

struct ManagerRig {
    std::shared_ptr<HookedTransport> transport = std::make_shared<HookedTransport>();
    std::shared_ptr<FlakySecretStore> store = std::make_shared<FlakySecretStore>();
    std::shared_ptr<NoBrowser> browser = std::make_shared<NoBrowser>();
    std::shared_ptr<ManualWallClock> clock = std::make_shared<ManualWallClock>(test_now());
    std::shared_ptr<AuthSessionManager> manager = make();

    std::shared_ptr<AuthSessionManager> make() const;
    // A new manager over the same store: the next run of the program.
    void restart() { manager = make(); }
};

auth::EntraTokens tokens_expiring_in(std::chrono::system_clock::duration left, std::string access = "access-1",
                                     std::optional<std::string> refresh = "refresh-1");

// Token answer body of the identity platform.
std::string token_answer(std::string_view access, std::optional<std::string_view> refresh, int expires_in = 3600);

// Secrets are compared without printing them.
inline void expect_same_secret(std::string_view actual, std::string_view expected)
{
    EXPECT_TRUE(actual == expected) << "secret differs (lengths " << actual.size() << " and " << expected.size() << ")";
}

// The code of an error, or "success".
template <class T>
std::string outcome_code(Result<T> const& result)
{
    return result ? "success" : std::string(app_error_code(result.error()));
}

} // namespace brinkel::session::testing
