/*
 * Signs in through a session manager whose secret store is made to fail and recover between calls,
 * and checks where the sign-in lands: in the store, or in the manager's memory alone. The flags on
 * rig.store apply from the next store call on, so a test sets them just before the call they are
 * meant for. rig.restart() builds a new manager over the same store, which tells a kept sign-in
 * from a held one. The last test asks the same through the account repository, over scripted HTTP
 * answers.
 */
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/auth/credential_errors.hpp"
#include "infrastructure/auth/secret_index.hpp"
#include "infrastructure/session/ado_account_repository.hpp"
#include "infrastructure/session/auth_headers.hpp"
#include "tests/infrastructure/session/session_test_support.hpp"
#include "tests/support/doubles/capturing_sink.hpp"
#include "tests/support/doubles/recording_sleeper.hpp"

// Signing in where the keyring cannot keep anything: the sign-in lives in memory for the run.
namespace brinkel::session {
namespace {

using namespace std::chrono_literals;
using testing::expect_same_secret;
using testing::ManagerRig;
using testing::outcome_code;

// Says that the saved sign-in was not loaded because secure storage is unavailable. The test finds
// the event by this text, so it has to change together with the message the manager sends.
constexpr std::string_view restore_warning = "보안 저장소를 사용할 수 없어 저장된 로그인을 불러오지 않습니다";
// Says that the sign-in is held in memory for this run because secure storage is unavailable.
constexpr std::string_view session_only_warning = "보안 저장소를 사용할 수 없어 로그인을 이번 실행 동안만 메모리에 유지합니다";

TEST(KeyringUnavailable, OnlyTheKeyringsOwnFailuresCount)
{
    struct Row {
        char const* name;
        AppError error;
        bool unavailable;
    };
    // Damaged or oversized values are errors about the value, so they do not count as an
    // unavailable keyring. The last two rows each match in one respect only: an internal error
    // with another text, and a keyring-like text under another kind. Neither is enough.
    std::vector<Row> const rows{
        {"no session bus", auth::keyring_failure("Cannot autolaunch D-Bus without X11 $DISPLAY"), true},
        {"refused write", auth::keyring_failure("the Secret Service gave no description"), true},
        {"damaged chunks", auth::keyring_data_corrupted(), false},
        {"value too large", auth::keyring_value_too_large(), false},
        {"other internal failure", AppError::internal("keyring unavailable"), false},
        {"same text, another kind", AppError::cache_unavailable("보안 저장소 오류: x"), false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(is_keyring_unavailable(row.error), row.unavailable);
    }
}

TEST(SessionOnlySignIn, WithoutAKeyringNoOneIsSignedInAtOnceAndOneWarningNamesTheCause)
{
    auto sink = std::make_shared<CapturingSink>();
    ScopedDiagSink scoped(sink);
    ManagerRig rig;
    rig.store->unreachable = true;

    // Three reads against one expected warning below: a warning sent on each read would give a
    // count of 3.
    for (int call = 0; call < 3; ++call) {
        auto const method = rig.manager->auth_current_method();
        ASSERT_TRUE(method.has_value()) << outcome_code(method);
        // The failed read comes back as a success holding nullopt, so callers see a signed-out
        // user and not an error.
        EXPECT_EQ(*method, std::nullopt);
    }
    EXPECT_FALSE(rig.manager->auth_held_for_session_only());
    auto const warnings = sink->events_with_message(restore_warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, DiagLevel::warn);
    EXPECT_EQ(warnings[0].target, auth_target);
    // field() gives a pointer that the next line dereferences, so a null has to stop the test
    // here.
    ASSERT_NE(warnings[0].field("error"), nullptr);
    EXPECT_NE(warnings[0].field("error")->find("Cannot autolaunch D-Bus"), std::string::npos);
}

TEST(SessionOnlySignIn, APatIsHeldInMemoryUsedForRequestsAndForgottenBySignOut)
{
    // An unreachable store fails reads too. One that refuses writes still answers them, here with
    // nothing, so the failure first shows when the sign-in is saved.
    enum class Keyring { unreachable, refusing_writes };
    enum class SignOut { organization, everything };
    struct Row {
        char const* name;
        Keyring keyring;
        SignOut sign_out;
    };
    std::vector<Row> const rows{
        {"no keyring, sign out of the organisation", Keyring::unreachable, SignOut::organization},
        {"no keyring, sign out of everything", Keyring::unreachable, SignOut::everything},
        {"refused writes, sign out of the organisation", Keyring::refusing_writes, SignOut::organization},
        {"refused writes, sign out of everything", Keyring::refusing_writes, SignOut::everything},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto sink = std::make_shared<CapturingSink>();
        ScopedDiagSink scoped(sink);
        ManagerRig rig;
        (row.keyring == Keyring::unreachable ? rig.store->unreachable : rig.store->refusing_writes) = true;

        ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("contoso", "pat-c").has_value());
        // The sign-in moves the generation to 1 and the sign-out below moves it to 2, although
        // neither changes the store.
        EXPECT_EQ(rig.manager->session_generation(), 1u);
        EXPECT_TRUE(rig.manager->auth_held_for_session_only());
        EXPECT_EQ(sink->events_with_message(session_only_warning).size(), 1u);
        // Not even the "@index" entry may be written for a sign-in that is held in memory.
        EXPECT_TRUE(rig.store->keys().empty());
        auto const header = rig.manager->auth_authorize_request("contoso");
        ASSERT_TRUE(header.has_value()) << outcome_code(header);
        expect_same_secret(header->header, basic_auth_header("pat-c"));
        EXPECT_EQ(rig.manager->auth_current_method().value(), std::optional<AuthMethod>(AuthMethod::pat));

        // nullopt signs out of everything. The store's flag is still set, so a deletion would be
        // refused in each row; the sign-out must succeed all the same, because nothing was stored.
        auto const signed_out = rig.manager->auth_sign_out(
            row.sign_out == SignOut::organization ? std::optional<std::string_view>("contoso") : std::nullopt);
        ASSERT_TRUE(signed_out.has_value()) << outcome_code(signed_out);
        EXPECT_EQ(rig.manager->session_generation(), 2u);
        EXPECT_FALSE(rig.manager->auth_held_for_session_only());
        EXPECT_EQ(rig.manager->auth_current_method().value(), std::nullopt);
        EXPECT_EQ(outcome_code(rig.manager->auth_authorization_header("contoso")), "ADO_UNAUTHORIZED");

        // A sign-in that was never kept is not there after a restart either.
        ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("contoso", "pat-c").has_value());
        rig.restart();
        EXPECT_EQ(rig.manager->auth_current_method().value(), std::nullopt);
    }
}

TEST(SessionOnlySignIn, AKeyringThatAnswersLaterKeepsTheNextSignIn)
{
    ManagerRig rig;
    rig.store->unreachable = true;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("a-org", "pat-a").has_value());
    // The store recovers, but that alone does not move a-org into it: the next sign-in writes its
    // own token and leaves the held one where it is.
    rig.store->unreachable = false;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("b-org", "pat-b").has_value());
    EXPECT_EQ(rig.store->keys(), (std::set<std::string>{"@index", "b-org"}));
    // a-org is still held for the run only.
    EXPECT_TRUE(rig.manager->auth_held_for_session_only());
    // The list joins both places: a-org from memory and b-org from the store.
    EXPECT_EQ(rig.manager->auth_pat_organizations().value(), (std::vector<std::string>{"a-org", "b-org"}));

    ASSERT_TRUE(rig.manager->auth_sign_out("a-org").has_value());
    EXPECT_FALSE(rig.manager->auth_held_for_session_only());
    // The new manager has the store as its one source, so a-org would reappear here if the later
    // sign-in had written it as well.
    rig.restart();
    EXPECT_EQ(rig.manager->auth_pat_organizations().value(), std::vector<std::string>{"b-org"});
}

TEST(SessionOnlySignIn, AKeptSignInBecomesSessionOnlyWhenSignedInAgainWithoutAKeyring)
{
    ManagerRig rig;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("contoso", "pat-old").has_value());
    EXPECT_FALSE(rig.manager->auth_held_for_session_only());
    rig.store->refusing_writes = true;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("contoso", "pat-new").has_value());
    EXPECT_TRUE(rig.manager->auth_held_for_session_only());
    // Refused writes and deletions leave the store's map as it was, so the first sign-in can still
    // be read there. The token in memory has to win over it.
    expect_same_secret(rig.manager->auth_authorization_header("contoso").value(), basic_auth_header("pat-new"));
    // Kept again once the keyring takes writes.
    rig.store->refusing_writes = false;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("contoso", "pat-new").has_value());
    EXPECT_FALSE(rig.manager->auth_held_for_session_only());
}

TEST(SessionOnlySignIn, WhatTheKeyringStillHoldsIsNotSignedOutBehindItsBack)
{
    ManagerRig rig;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("contoso", "pat-c").has_value());
    // From here contoso is in the store, which can no longer be reached, and fabrikam will be in
    // memory only.
    rig.store->unreachable = true;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("fabrikam", "pat-f").has_value());

    for (auto const organization : {std::optional<std::string_view>("contoso"), std::optional<std::string_view>()}) {
        SCOPED_TRACE(organization ? "contoso" : "everything");
        // Success here would be false: contoso's token would still be in the store and come back
        // in the next run. The code is INTERNAL because the store's own error is of that kind.
        EXPECT_EQ(outcome_code(rig.manager->auth_sign_out(organization)), "INTERNAL");
        // A failed sign-out changes nothing, so even signing out of everything leaves fabrikam in
        // place when contoso cannot be removed.
        EXPECT_EQ(rig.manager->auth_pat_organizations().value(), (std::vector<std::string>{"contoso", "fabrikam"}));
    }
    // The run-only one goes without the keyring.
    ASSERT_TRUE(rig.manager->auth_sign_out("fabrikam").has_value());
    // The store still fails each read, so contoso is listed from what the manager already knows.
    EXPECT_EQ(rig.manager->auth_pat_organizations().value(), std::vector<std::string>{"contoso"});
}

TEST(SessionOnlySignIn, AnEntraSessionHeldInMemoryRefreshesInMemory)
{
    ManagerRig rig;
    rig.store->unreachable = true;
    // The rig's clock stands at test_now(), so this token has 30 seconds left. It has not expired,
    // yet that is near enough to the end for the first header request to refresh it.
    ASSERT_TRUE(rig.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(30s)).has_value());
    EXPECT_TRUE(rig.manager->auth_held_for_session_only());
    rig.transport->script.push_response(200, testing::token_answer("access-2", "refresh-2"));
    auto const header = rig.manager->auth_authorization_header(std::nullopt);
    ASSERT_TRUE(header.has_value()) << outcome_code(header);
    expect_same_secret(*header, "Bearer access-2");
    EXPECT_EQ(rig.transport->script.requests().size(), 1u);
    EXPECT_TRUE(rig.store->keys().empty());

    // Even a keyring that answers by now is not written by a refresh: that waits for a sign-in.
    rig.store->unreachable = false;
    // access-2 was issued for 3600 seconds and the clock moves on 7200, so the next header needs
    // another refresh.
    rig.clock->advance(2h);
    rig.transport->script.push_response(200, testing::token_answer("access-3", "refresh-3"));
    expect_same_secret(rig.manager->auth_authorization_header(std::nullopt).value(), "Bearer access-3");
    EXPECT_TRUE(rig.store->keys().empty());

    rig.store->unreachable = true;
    // The store is out of reach again, which does not matter to this sign-out: two refreshes later
    // the session is still in memory alone.
    ASSERT_TRUE(rig.manager->auth_sign_out(std::nullopt).has_value());
    EXPECT_EQ(rig.manager->auth_current_method().value(), std::nullopt);
}

TEST(SessionOnlySignIn, TheAccountSaysSoOnEveryAnswer)
{
    testing::ManagerRig session;
    auto repository = std::make_shared<AdoAccountRepository>(
        ado::AdoClientConfig{.transport = session.transport, .sleeper = std::make_shared<RecordingSleeper>(), .max_retries = 3},
        session.manager);
    // Set once the manager and repository exist, so the failure is met by the account read below
    // and not while they are built.
    session.store->unreachable = true;
    EXPECT_EQ(repository->get_account().value(), std::nullopt);

    session.transport->script.push_response(200, R"({"id":"user-1","displayName":"Dana"})");
    auto const signed_in = repository->login_with_pat("contoso", "pat-c");
    ASSERT_TRUE(signed_in.has_value()) << outcome_code(signed_in);
    EXPECT_TRUE(signed_in->session_only);
    EXPECT_TRUE(repository->get_account().value()->session_only);

    // The keyring back and the organisation signed in again: kept, and the account says so.
    session.store->unreachable = false;
    session.transport->script.push_response(200, R"({"id":"user-1","displayName":"Dana"})");
    EXPECT_FALSE(repository->login_with_pat("contoso", "pat-c").value().session_only);
    EXPECT_FALSE(repository->get_account().value()->session_only);
}

} // namespace
} // namespace brinkel::session
