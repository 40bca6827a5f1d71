/*
 * Drives AdoAccountRepository through PAT and Entra sign-in, account, organisation and project
 * reads, logout and browser sign-in, all against scripted HTTP answers. A test queues answers
 * before the call and afterwards inspects the recorded requests, the stored keys and the waits
 * asked of the sleeper. The repository and the rig's session manager work on the same session, so
 * a test may sign in through one and look at the result through the other. Failures are mostly
 * compared by their error code text.
 */
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/auth/entra_pkce/pending_login.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "infrastructure/session/account_requests.hpp"
#include "infrastructure/session/ado_account_repository.hpp"
#include "infrastructure/session/auth_headers.hpp"
#include "support/sleeper.hpp"
#include "tests/infrastructure/session/session_test_support.hpp"
#include "tests/support/doubles/capturing_sink.hpp"
#include "tests/support/doubles/recording_sleeper.hpp"
#include "tests/support/doubles/scripted_transport.hpp"

namespace brinkel::session {
namespace {

using namespace std::chrono_literals;
using testing::expect_same_secret;
using testing::outcome_code;

// The alias differs from the id, so a test can tell which of the two was sent as the member id.
constexpr std::string_view profile_body = R"({"id":"user-1","displayName":"Dana","publicAlias":"alias-1"})";

// Member order matters: make() runs as the initializer of `repository` and reads `session` and
// `sleeper`, which must therefore be declared, and so constructed, before it.
struct RepositoryRig {
    testing::ManagerRig session;
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<AdoAccountRepository> repository = make();

    std::shared_ptr<AdoAccountRepository> make()
    {
        // Up to three retries are allowed, so a test that sees a single request after a server
        // error shows that the call itself chose not to retry.
        return std::make_shared<AdoAccountRepository>(
            ado::AdoClientConfig{.transport = session.transport, .sleeper = sleeper, .max_retries = 3}, session.manager);
    }
    // Acts like a new start of the program. The session goes first because make() hands its
    // manager to the new repository, which begins with nothing remembered from the old one.
    void restart()
    {
        session.restart();
        repository = make();
    }
    http::ScriptedTransport& script() { return session.transport->script; }
};

std::string profile_url()
{
    return http::service_endpoints().profile_base + "/_apis/profile/profiles/me?api-version=7.1";
}

TEST(AdoAccountPat, TrimsBothTextsAndSignsInTheOrganisation)
{
    RepositoryRig rig;
    rig.script().push_response(200, std::string(profile_body));
    // Both texts carry outer whitespace. The authorization header and the store key checked below
    // match only if it was removed from each.
    auto const account = rig.repository->login_with_pat("  contoso ", " secret-pat\t");
    ASSERT_TRUE(account.has_value()) << outcome_code(account);

    auto const requests = rig.script().requests();
    // The profile probe is the only request: with a PAT the organisation is built from the typed
    // name and not looked up.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, profile_url());
    EXPECT_EQ(requests[0].headers, (http::TextPairs{{"Accept", "application/json"}}));
    expect_same_secret(requests[0].authorization.value_or(""), basic_auth_header("secret-pat"));

    EXPECT_EQ(account->id, "user-1");
    EXPECT_EQ(account->display_name, "Dana");
    EXPECT_EQ(account->auth_method, AuthMethod::pat);
    EXPECT_EQ(account->organizations, (std::vector<Organization>{
                                          {"contoso", "contoso", http::service_endpoints().organization_base + "contoso"}}));
    EXPECT_TRUE(rig.session.store->value("contoso").has_value());
    EXPECT_EQ(rig.session.manager->session_generation(), 1u);
}

TEST(AdoAccountPat, RefusedBeforeAnythingIsSent)
{
    struct Row {
        char const* organization;
        char const* pat;
    };
    // The rows hold texts that are empty once trimmed, and organisation names that are "..", or
    // contain characters such as "/", "?", "%", ":" or "@". All must fail before a request is made
    // or a key is stored.
    std::vector<Row> const rows{{"   ", "pat"}, {"contoso", "  "}, {"", ""}, {"@index", "pat"}, {"a/b", "pat"},
                                {"c::d", "pat"}, {"x%41", "pat"}, {"org?x", "pat"}, {"..", "pat"}};
    for (auto const& row : rows) {
        // The trace gives only the length of the PAT, so the token text stays out of the test
        // output.
        SCOPED_TRACE(std::string("[") + row.organization + "] [pat of " + std::to_string(std::string_view(row.pat).size())
                     + " bytes]");
        // A fresh rig per row means that a request or stored key found below can only come from
        // that row.
        RepositoryRig rig;
        EXPECT_EQ(outcome_code(rig.repository->login_with_pat(row.organization, row.pat)), "AUTH_PAT_INVALID");
        EXPECT_TRUE(rig.script().requests().empty());
        EXPECT_TRUE(rig.session.store->keys().empty());
    }
}

TEST(AdoAccountPat, ProbeStatusesAreJudgedOnceWithoutRetry)
{
    struct Row {
        std::uint16_t status;
        char const* code;
        std::string_view text;
    };
    // 203 is treated like 401, as a refused PAT, although it lies in the success range. Only the
    // 404 row carries a text, which names the profile as the thing not found.
    std::vector<Row> const rows{
        {401, "AUTH_PAT_INVALID", ""}, {203, "AUTH_PAT_INVALID", ""},       {404, "ADO_NOT_FOUND", "프로필"},
        {503, "ADO_SERVER_ERROR", ""}, {429, "ADO_RATE_LIMITED", ""},       {403, "ADO_FORBIDDEN", ""},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.status);
        RepositoryRig rig;
        rig.script().push_response(row.status, "", 1);
        auto const account = rig.repository->login_with_pat("contoso", "pat");
        ASSERT_FALSE(account.has_value());
        EXPECT_EQ(app_error_code(account.error()), row.code);
        EXPECT_EQ(account.error().text(), row.text);
        if (row.status == 503) {
            EXPECT_EQ(account.error().status(), 503);
        }
        // Even 503 and 429 end after one request with no wait, unlike the project list, which
        // retries. A failed probe also leaves nothing in the store.
        EXPECT_EQ(rig.script().requests().size(), 1u);
        EXPECT_TRUE(rig.sleeper->requests().empty());
        EXPECT_TRUE(rig.session.store->keys().empty());
    }
}

TEST(AdoAccountPat, AnUnreadableProfileStillLeavesThePatSignedIn)
{
    RepositoryRig rig;
    // The status accepts the PAT, but the body lacks the required id, so only the reading of the
    // profile fails.
    rig.script().push_response(200, R"({"displayName":"no id"})");
    auto const account = rig.repository->login_with_pat("contoso", "pat");
    ASSERT_FALSE(account.has_value());
    EXPECT_EQ(app_error_code(account.error()), "MAPPING_FAILED");
    EXPECT_TRUE(account.error().text().starts_with("profile: ")) << account.error().text();
    // The sign-in is not rolled back: the caller gets an error while the session already counts as
    // signed in with the PAT.
    EXPECT_EQ(rig.session.manager->auth_current_method().value(), std::optional(AuthMethod::pat));
}

TEST(AdoAccountPat, DisplayNameFallsBackToTheId)
{
    // A missing name and an empty one are treated alike.
    for (std::string_view const body : {R"({"id":"user-9"})", R"({"id":"user-9","displayName":""})"}) {
        SCOPED_TRACE(body);
        RepositoryRig rig;
        rig.script().push_response(200, std::string(body));
        auto const account = rig.repository->login_with_pat("contoso", "pat");
        ASSERT_TRUE(account.has_value());
        EXPECT_EQ(account->display_name, "user-9");
    }
}

TEST(AdoAccountGet, RebuildsFromStoredPatsInByteOrderThenRemembers)
{
    RepositoryRig rig;
    // "b-org" is signed in before "a-org", so the sorted result below cannot be mere insertion
    // order. Going through the manager sends no request, which keeps the counts below simple.
    ASSERT_TRUE(rig.session.manager->auth_sign_in_with_pat("b-org", "pat-b").has_value());
    ASSERT_TRUE(rig.session.manager->auth_sign_in_with_pat("a-org", "pat-a").has_value());
    rig.restart();
    rig.script().push_response(200, std::string(profile_body));

    auto const account = rig.repository->get_account();
    // The outer value says whether the read worked, the inner one whether anybody is signed in;
    // both must hold before the double dereference.
    ASSERT_TRUE(account.has_value() && account->has_value()) << outcome_code(account);
    auto const requests = rig.script().requests();
    ASSERT_EQ(requests.size(), 1u);
    // The profile is asked for once, with the PAT of the organisation that comes first in byte
    // order.
    expect_same_secret(requests[0].authorization.value_or(""), basic_auth_header("pat-a"));
    ASSERT_EQ((*account)->organizations.size(), 2u);
    EXPECT_EQ((*account)->organizations[0].name, "a-org");
    EXPECT_EQ((*account)->organizations[1].name, "b-org");

    auto const again = rig.repository->list_organizations();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, (*account)->organizations);
    // Still one request: the list was served from the account remembered by get_account. A second
    // request would also find no scripted answer.
    EXPECT_EQ(rig.script().requests().size(), 1u);
}

TEST(AdoAccountGet, SignedOutSendsNothing)
{
    RepositoryRig rig;
    auto const account = rig.repository->get_account();
    ASSERT_TRUE(account.has_value());
    // Being signed out is a normal, empty answer for get_account, but an error for the two list
    // calls. None of them reaches the transport.
    EXPECT_FALSE(account->has_value());
    EXPECT_EQ(outcome_code(rig.repository->list_organizations()), "ADO_UNAUTHORIZED");
    EXPECT_EQ(outcome_code(rig.repository->list_projects("contoso")), "ADO_UNAUTHORIZED");
    EXPECT_TRUE(rig.script().requests().empty());
}

TEST(AdoAccountEntra, ListsTheMembersOrganisationsInTheAnswersOrder)
{
    RepositoryRig rig;
    ASSERT_TRUE(rig.session.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(1h))
                    .has_value());
    // The queue order is the call order: the profile comes first because the accounts query needs
    // the member id taken from it.
    rig.script().push_response(200, std::string(profile_body));
    rig.script().push_response(200, R"({"count":2,"value":[
        {"accountId":"id-z","accountName":"zeta","accountUri":"https://zeta.example/"},
        {"accountId":"id-a","accountName":"alpha"}]})");

    auto const account = rig.repository->get_account();
    ASSERT_TRUE(account.has_value() && account->has_value()) << outcome_code(account);
    EXPECT_EQ((*account)->auth_method, AuthMethod::entra_pkce);
    // "zeta" stays ahead of "alpha", so the answer's order is kept and not sorted as with PATs. A
    // given accountUri is used as it is; without one the address is the organisation base plus the
    // name.
    EXPECT_EQ((*account)->organizations,
              (std::vector<Organization>{{"zeta", "id-z", "https://zeta.example/"},
                                         {"alpha", "id-a", http::service_endpoints().organization_base + "alpha"}}));
    auto const requests = rig.script().requests();
    ASSERT_EQ(requests.size(), 2u);
    // The member id is the public alias "alias-1", not the profile id "user-1".
    EXPECT_EQ(requests[1].url, http::service_endpoints().profile_base + "/_apis/accounts?memberId=alias-1&api-version=7.1");
    expect_same_secret(requests[1].authorization.value_or(""), "Bearer access-1");
}

TEST(AdoAccountEntra, AnAnswerWithoutValueHasNoOrganisations)
{
    RepositoryRig rig;
    ASSERT_TRUE(rig.session.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(1h))
                    .has_value());
    rig.script().push_response(200, R"({"id":"user-1"})");
    // An object without "value" counts as an empty list, not as a mapping failure.
    rig.script().push_response(200, "{}");
    // No get_account call is needed first: the list call loads the profile and then the
    // organisations itself.
    auto const organizations = rig.repository->list_organizations();
    ASSERT_TRUE(organizations.has_value()) << outcome_code(organizations);
    EXPECT_TRUE(organizations->empty());
    // Without a public alias the id is the member id.
    EXPECT_TRUE(rig.script().requests()[1].url.find("memberId=user-1&") != std::string::npos);
}

TEST(AdoAccountLogout, APartialSignOutLeavesTheOrganisationsStillSignedIn)
{
    RepositoryRig rig;
    rig.script().push_response(200, std::string(profile_body));
    ASSERT_TRUE(rig.repository->login_with_pat("orga", "pat-a").has_value());
    rig.script().push_response(200, std::string(profile_body));
    ASSERT_TRUE(rig.repository->login_with_pat("orgb", "pat-b").has_value());

    // Removing one organisation also discards the remembered account, so the next read needs the
    // profile answer queued below.
    ASSERT_TRUE(rig.repository->logout("orgb").has_value());
    rig.script().push_response(200, std::string(profile_body));
    auto const kept = rig.repository->get_account();
    ASSERT_TRUE(kept.has_value() && kept->has_value()) << outcome_code(kept);
    EXPECT_EQ((*kept)->organizations, std::vector<Organization>{session::organization_from_name("orga")});
    auto const listed = rig.repository->list_organizations();
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, (*kept)->organizations);
    // The latest profile request must use the PAT that is left, not the one just signed out.
    expect_same_secret(rig.script().requests().back().authorization.value_or(""), basic_auth_header("pat-a"));

    ASSERT_TRUE(rig.repository->logout(std::nullopt).has_value());
    auto const gone = rig.repository->get_account();
    ASSERT_TRUE(gone.has_value());
    EXPECT_FALSE(gone->has_value());
    // Three requests in all: one for each login and one for the read after the partial logout. The
    // logouts, the list and the read after the full logout sent nothing.
    EXPECT_EQ(rig.script().requests().size(), 3u);
}

TEST(AdoAccountLogout, AnAccountReadInFlightAtSignOutIsDropped)
{
    RepositoryRig rig;
    ASSERT_TRUE(rig.session.manager->auth_sign_in_with_pat("orga", "pat-a").has_value());
    // The new repository remembers no account, so get_account has to send a request, and that
    // gives the hook below its moment to sign out.
    rig.restart();
    // The profile answer arrives only after the user has signed out.
    bool signed_out = false;
    // The hook runs while get_account is still waiting for its answer, which puts the logout in
    // the middle of the read. The exchange makes it act on the first request only.
    rig.session.transport->on_send = [&](http::HttpRequest const&) {
        if (!std::exchange(signed_out, true)) {
            ASSERT_TRUE(rig.repository->logout(std::nullopt).has_value());
        }
    };
    rig.script().push_response(200, std::string(profile_body));
    // The queued answer is a valid profile, yet the result is an error, because the session it was
    // asked for has ended by the time it arrives.
    EXPECT_EQ(outcome_code(rig.repository->get_account()), "ADO_UNAUTHORIZED");

    auto const after = rig.repository->get_account();
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(after->has_value());
    EXPECT_EQ(outcome_code(rig.repository->list_organizations()), "ADO_UNAUTHORIZED");
    // The dropped answer was not remembered either: the later calls find nobody signed in and send
    // nothing.
    EXPECT_EQ(rig.script().requests().size(), 1u);
}

TEST(AdoAccountProjects, EncodesTheOrganisationAndRetriesServerErrors)
{
    RepositoryRig rig;
    ASSERT_TRUE(rig.session.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(1h))
                    .has_value());
    // The first attempt fails with 503 and the second succeeds, which makes two requests with a
    // single one-second wait between them.
    rig.script().push_response(503);
    rig.script().push_response(200, R"({"value":[{"id":"p2","name":"Zeta"},{"id":"p1","name":"Alpha"}]})");

    auto const projects = rig.repository->list_projects("my org");
    ASSERT_TRUE(projects.has_value()) << outcome_code(projects);
    // The projects keep the answer's order, and each carries the organisation name as the caller
    // wrote it, while the URL below has "my%20org".
    EXPECT_EQ(*projects, (std::vector<OrganizationProject>{{"p2", "Zeta", "my org"}, {"p1", "Alpha", "my org"}}));
    auto const requests = rig.script().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].url, http::service_endpoints().organization_base + "my%20org/_apis/projects?api-version=7.1");
    EXPECT_EQ(rig.sleeper->requests(), (std::vector<std::chrono::milliseconds>{1s}));
}

TEST(AdoAccountProjects, DotSegmentsOfTheOrganisationAreEncodedWhole)
{
    struct Row {
        char const* organization;
        char const* sent;
    };
    // A name made only of dots gets each dot written as %2E, since a bare ".." means one step up
    // in a URL path; in "a.b" the dot stays. The percent sign itself is encoded, so "%2e" is sent
    // as "%252e" and is not mistaken for an encoded dot.
    Row const rows[] = {{".", "%2E"}, {"..", "%2E%2E"}, {"%2e", "%252e"}, {"%2E%2e", "%252E%252e"}, {"a.b", "a.b"}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.organization);
        RepositoryRig rig;
        ASSERT_TRUE(rig.session.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(1h))
                        .has_value());
        rig.script().push_response(200, R"({"value":[]})");
        ASSERT_TRUE(rig.repository->list_projects(row.organization).has_value());
        EXPECT_EQ(rig.script().requests().at(0).url,
                  http::service_endpoints().organization_base + row.sent + "/_apis/projects?api-version=7.1");
    }
}

TEST(AdoAccountPkce, OneBrowserSignInAtATime)
{
    RepositoryRig rig;
    // Takes the login slot directly, without a browser, as if another sign-in were already
    // running.
    auto held = auth::begin_pending_login(rig.session.manager->pending_login());
    ASSERT_TRUE(held.has_value());
    auto sink = std::make_shared<CapturingSink>();
    ScopedDiagSink scoped(sink);
    EXPECT_EQ(outcome_code(rig.repository->start_pkce_login(std::nullopt)), "AUTH_LOGIN_IN_PROGRESS");
    // The refused call must leave the running sign-in alone: no event is logged, no browser opens
    // and the slot is still pending.
    EXPECT_EQ(sink->count(), 0u);
    EXPECT_EQ(rig.session.browser->opened, 0);
    EXPECT_EQ(rig.session.manager->pending_login()->state(), auth::PendingLoginState::pending);
}

TEST(AdoAccountPkce, ARefusedTenantEndsBeforeTheBrowserAndReleasesTheSlot)
{
    RepositoryRig rig;
    auto sink = std::make_shared<CapturingSink>();
    // The sink has to be in place before the call, as the end event is emitted during it.
    ScopedDiagSink scoped(sink);
    auto const account = rig.repository->start_pkce_login("not a tenant");
    EXPECT_EQ(outcome_code(account), "AUTH_NOT_CONFIGURED");
    EXPECT_EQ(rig.session.browser->opened, 0);
    // This attempt did take the slot, so it logs exactly one end event, unlike the refused second
    // sign-in above. The event is found by its exact message text, so rewording the message breaks
    // this lookup.
    auto const ended = sink->events_with_message("PKCE 로그인 종료");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].level, DiagLevel::info);
    // field gives a pointer that is null when the event lacks that field, so this must stop the
    // test before the dereference below.
    ASSERT_NE(ended[0].field("category"), nullptr);
    EXPECT_EQ(*ended[0].field("category"), "AUTH_NOT_CONFIGURED");
    // The slot must be free again after the failure, otherwise each later sign-in would be turned
    // away as already in progress.
    EXPECT_EQ(rig.session.manager->pending_login()->state(), auth::PendingLoginState::idle);

    rig.repository->cancel_pkce_login(); // nothing pending: no effect, no failure
    EXPECT_EQ(rig.session.manager->pending_login()->state(), auth::PendingLoginState::idle);
}

} // namespace
} // namespace brinkel::session
