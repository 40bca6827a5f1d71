/*
 * Exercises a session manager that holds personal access tokens by organisation and one Entra
 * session, over a secret store, transport and clock the tests control through ManagerRig. A test
 * seeds the store or signs in, asks the manager for a header, method or generation, then checks
 * the store and the sent requests. Stored records are loaded by the first manager call, so seeding
 * has to come before it. The generation links the groups: successful sign-ins and requested
 * sign-outs raise it, a token refresh does not, and work begun under an older value is turned
 * away.
 */
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/auth/entra_pkce/entra_endpoints.hpp"
#include "infrastructure/auth/secret_index.hpp"
#include "infrastructure/auth/stored_credential.hpp"
#include "infrastructure/session/auth_headers.hpp"
#include "tests/infrastructure/session/session_test_support.hpp"
#include "tests/support/doubles/capturing_sink.hpp"

namespace brinkel::session {
namespace {

using namespace std::chrono_literals;
using testing::ManagerRig;
using testing::expect_same_secret;
using testing::outcome_code;

// Goes through the same writer whose output read_stored_credential parses, so a restored record
// has the real stored form and not a hand-written one.
std::string pat_record(std::string pat)
{
    return *auth::write_stored_credential({auth::StoredCredential::Pat{std::move(pat)}});
}

// The method is free text so that a test can store a spelling the manager does not know. The
// default expiry lies one hour after 1'700'000'000, the clock start that the refresh test below
// also computes with.
std::string entra_record(std::string method, std::uint64_t expires_at_epoch = 1'700'003'600)
{
    return *auth::write_stored_credential({auth::StoredCredential::Entra{
        .access_token = "stored-access",
        .expires_at_epoch = expires_at_epoch,
        .refresh_token = "stored-refresh",
        .tenant = "organizations",
        .method = std::move(method),
    }});
}

// Writes the index directly as a JSON array, bypassing sign-in. That lets a test choose the order
// and list keys that have no record or a broken one.
void write_index(testing::FlakySecretStore& store, std::vector<std::string> keys)
{
    store.put(std::string(auth::secret_index_key), nlohmann::json(keys).dump());
}

TEST(AuthSessionRestore, LoadsWhatReadsAndSkipsTheRest)
{
    ManagerRig rig;
    // The broken entries fail in different ways: "gone" has no record, "not-json" does not parse,
    // "other-shape" names a kind but has no token, and "@entra-upper" holds an unknown method. The
    // good "@entra" entry stands last, so a restore that stopped at the first bad entry would miss
    // it.
    write_index(*rig.store, {"B-org", "a-org", "gone", "not-json", "other-shape", "@entra-upper", "@entra"});
    rig.store->put("B-org", pat_record("pat-b"));
    rig.store->put("a-org", pat_record("pat-a"));
    rig.store->put("not-json", "{{{");
    rig.store->put("other-shape", R"({"kind":"pat"})");
    // Differs from "entra_pkce" in letter case alone. Methods are matched exactly, so this record
    // is skipped and accounts for the single warning expected below.
    rig.store->put("@entra-upper", entra_record("Entra_PKCE"));
    rig.store->put("@entra", entra_record("entra_device_code"));
    auto sink = std::make_shared<CapturingSink>();
    // The sink has to be in place before the first manager call, because that call does the
    // restore and emits the warning.
    ScopedDiagSink scoped(sink);

    auto const method = rig.manager->auth_current_method();
    ASSERT_TRUE(method.has_value());
    EXPECT_EQ(*method, AuthMethod::entra_device_code);
    // Byte order: upper-case letters sort before lower-case ones.
    EXPECT_EQ(rig.manager->auth_pat_organizations(), (std::vector<std::string>{"B-org", "a-org"}));
    auto const warnings = sink->events_with_message("알 수 없는 Entra 인증 방식이 저장되어 있어 세션을 복원하지 않습니다");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, DiagLevel::warn);
    EXPECT_EQ(warnings[0].target, "brinkel_lib::infrastructure::auth");
    // Nothing of the store was repaired or rewritten, and no restore raises the generation.
    EXPECT_EQ(rig.store->value("not-json"), "{{{");
    EXPECT_EQ(rig.manager->session_generation(), 0u);
}

TEST(AuthSessionRestore, FirstRunWithoutIndexIsSignedOut)
{
    ManagerRig rig;
    auto const method = rig.manager->auth_current_method();
    ASSERT_TRUE(method.has_value());
    // The result has two levels: the outer one says that the lookup worked, the empty inner
    // optional says that nobody is signed in. An empty store is therefore no error here, while
    // asking for a header is.
    EXPECT_FALSE(method->has_value());
    EXPECT_EQ(outcome_code(rig.manager->auth_authorization_header(std::nullopt)), "ADO_UNAUTHORIZED");
}

TEST(AuthSessionRestore, AFailedKeyIsLoadedAgainByTheNextOperation)
{
    ManagerRig rig;
    write_index(*rig.store, {"o1", "o2", "o3", "o4", "o5"});
    for (auto const* org : {"o1", "o2", "o3", "o4", "o5"})
        rig.store->put(org, pat_record(std::string("pat-") + org));
    // A store that fails to answer is treated differently from a record that is missing or
    // unreadable: the whole operation reports INTERNAL instead of quietly leaving the organisation
    // out. The failing key sits in the middle, with good ones on both sides.
    rig.store->failing_gets.insert("o3");

    EXPECT_EQ(outcome_code(rig.manager->auth_pat_organizations()), "INTERNAL");
    rig.store->failing_gets.clear();
    auto const organizations = rig.manager->auth_pat_organizations();
    ASSERT_TRUE(organizations.has_value());
    // All five are there after the second attempt: "o3" was not written off, and the four others
    // were neither lost nor listed twice.
    EXPECT_EQ(organizations->size(), 5u);
}

TEST(AuthSessionRestore, ExpiryBeyondTheClockIsHeldNotOverflowed)
{
    ManagerRig rig;
    write_index(*rig.store, {"@entra"});
    // The largest unsigned value does not fit a signed 64-bit count. A plain conversion would give
    // -1, one second before the epoch, and the token would look long expired.
    rig.store->put("@entra", entra_record("entra_pkce", std::numeric_limits<std::uint64_t>::max()));
    auto const header = rig.manager->auth_authorization_header(std::nullopt);
    ASSERT_TRUE(header.has_value());
    expect_same_secret(*header, "Bearer stored-access");
    // A wrapped expiry would have made a refresh due, so the absence of requests shows that the
    // token counts as still valid.
    EXPECT_TRUE(rig.transport->script.requests().empty());
}

TEST(AuthSessionPat, SignInStoresIndexesAndRaisesTheGeneration)
{
    ManagerRig rig;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("contoso", "first").has_value());
    // Signing in again to the same organisation replaces the token and still counts as a sign-in:
    // the generation reaches 2 while the index keeps one "contoso" entry.
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("contoso", "second").has_value());
    EXPECT_EQ(rig.manager->session_generation(), 2u);
    EXPECT_EQ(auth::read_secret_index(*rig.store), (std::vector<std::string>{"contoso"}));
    auto const stored = auth::read_stored_credential(rig.store->value("contoso").value_or(""));
    ASSERT_TRUE(stored.has_value());
    expect_same_secret(std::get<auth::StoredCredential::Pat>(stored->value).pat, "second");

    // After the restart the generation is back at 0, yet the header carries the second token, so
    // it was read from the store and not left over in memory.
    rig.restart();
    auto const header = rig.manager->auth_authorization_header("contoso");
    ASSERT_TRUE(header.has_value());
    expect_same_secret(*header, basic_auth_header("second"));
    EXPECT_EQ(rig.manager->session_generation(), 0u); // never persisted
}

TEST(AuthSessionPat, OrganisationNamesThatCouldCollideAreRefused)
{
    struct Row {
        std::string organization;
        bool accepted;
    };
    // Names starting with "@" would fall among the store's own entries such as "@index" and
    // "@entra". Control characters are refused in one-byte form (tab, 0x7F) and as UTF-8, where C2
    // 85 encodes U+0085. Just "." and ".." are refused among the dotted names, not "..." or
    // ".org". Length is limited in bytes: 256 passes and 257 does not.
    std::vector<Row> const rows{
        {"contoso", true},      {"my-org.dev_1", true}, {"조직", true},        {"", false},
        {"   ", false},         {"@entra", false},      {"@index", false},     {"a::b", false},
        {"a/b", false},         {"a\\b", false},        {"a?b", false},        {"a#b", false},
        {"a%2Fb", false},       {"a\tb", false},        {"a\x7f", false},      {"a\xC2\x85z", false},
        {".", false},           {"..", false},          {"...", true},         {".org", true},
        {std::string(256, 'o'), true},                  {std::string(257, 'o'), false},
        {std::string(300000, 'o'), false},
    };
    for (auto const& row : rows) {
        // Cuts the name to 40 bytes because one row is 300000 bytes long; the size printed after
        // it tells the long rows apart.
        SCOPED_TRACE("organization [" + row.organization.substr(0, 40) + "], " + std::to_string(row.organization.size()) + " bytes");
        // A new rig for each row keeps the keys of an accepted name from being counted against the
        // next one.
        ManagerRig rig;
        auto const signed_in = rig.manager->auth_sign_in_with_pat(row.organization, "token");
        EXPECT_EQ(outcome_code(signed_in), row.accepted ? "success" : "AUTH_PAT_INVALID");
        // A refused name must leave nothing at all in the store, neither a record nor an index
        // entry.
        EXPECT_EQ(rig.store->keys().empty(), !row.accepted);
    }
}

TEST(AuthSessionPat, AnIndexFailureTakesTheWrittenSecretBack)
{
    ManagerRig rig;
    // The credential itself can still be written; just the index entry fails. Sign-in has to be
    // all or nothing, so the store must end up empty, the generation must stay at 0 and the
    // organisation must not remain in memory.
    rig.store->failing_sets.insert(std::string(auth::secret_index_key));
    EXPECT_EQ(outcome_code(rig.manager->auth_sign_in_with_pat("contoso", "token")), "INTERNAL");
    EXPECT_TRUE(rig.store->keys().empty());
    EXPECT_EQ(rig.manager->session_generation(), 0u);
    EXPECT_EQ(rig.manager->auth_pat_organizations(), std::vector<std::string>{});
}

TEST(AuthSessionSignOut, OneOrganisationKeepsTheRest)
{
    ManagerRig rig;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("a-org", "pat-a").has_value());
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("b-org", "pat-b").has_value());
    ASSERT_TRUE(rig.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(1h)).has_value());
    ASSERT_TRUE(rig.manager->auth_sign_out("a-org").has_value());
    // Signing out of an organisation that was never signed in succeeds, and it moves the
    // generation like any other sign-out.
    ASSERT_TRUE(rig.manager->auth_sign_out("never-signed-in").has_value());

    // Two token sign-ins, one Entra sign-in and two sign-outs make 5.
    EXPECT_EQ(rig.manager->session_generation(), 5u);
    EXPECT_EQ(rig.manager->auth_pat_organizations(), std::vector<std::string>{"b-org"});
    // The index stays because it still lists the two remaining entries.
    EXPECT_EQ(rig.store->keys(), (std::set<std::string>{"@entra", "@index", "b-org"}));
    EXPECT_EQ(rig.manager->auth_current_method().value(), std::optional(AuthMethod::entra_pkce));
}

TEST(AuthSessionSignOut, AnOrganisationNamedLikeTheStoresOwnEntriesTouchesNothing)
{
    ManagerRig rig;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("a-org", "pat-a").has_value());
    ASSERT_TRUE(rig.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(1h)).has_value());
    auto const keys = rig.store->keys();
    // These names cannot be signed in with, yet a sign-out accepts them. It reports success and
    // raises the generation, but must not use the name as a store key: deleting "@index" or
    // "@entra" that way would damage other sessions.
    for (auto const* organization : {"@index", "@entra", "@cache"}) {
        SCOPED_TRACE(organization);
        auto const before = rig.manager->session_generation();
        ASSERT_TRUE(rig.manager->auth_sign_out(organization).has_value());
        EXPECT_EQ(rig.manager->session_generation(), before + 1);
        EXPECT_EQ(rig.store->keys(), keys);
    }
    // Signing out of everything is the call that does remove those entries, the index included.
    ASSERT_TRUE(rig.manager->auth_sign_out(std::nullopt).has_value());
    EXPECT_TRUE(rig.store->keys().empty());
}

TEST(AuthSessionSignOut, EverythingLeavesNoSecretBehind)
{
    ManagerRig rig;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("a-org", "pat-a").has_value());
    ASSERT_TRUE(rig.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(1h)).has_value());
    // An Entra entry the index lost track of goes too.
    ASSERT_TRUE(auth::remove_from_secret_index(*rig.store, "@entra").has_value());

    ASSERT_TRUE(rig.manager->auth_sign_out(std::nullopt).has_value());
    // "@entra" was no longer in the index, so a sign-out that merely walked the index would leave
    // it here.
    EXPECT_TRUE(rig.store->keys().empty());
    // The manager's memory has to be emptied together with the store; otherwise a header could
    // still be built from the tokens it had loaded.
    EXPECT_EQ(rig.manager->auth_current_method().value(), std::optional<AuthMethod>());
    EXPECT_EQ(outcome_code(rig.manager->auth_authorization_header("a-org")), "ADO_UNAUTHORIZED");
}

TEST(AuthSessionSignOut, AFailedSignOutStillMovesTheGeneration)
{
    ManagerRig rig;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("a-org", "pat-a").has_value());
    auto const before = rig.manager->session_generation();
    // The delete fails, so the sign-out reports INTERNAL and the token stays usable. The
    // generation moves all the same, so that results requested before the sign-out are refused
    // afterwards.
    rig.store->failing_deletes.insert("a-org");
    EXPECT_EQ(outcome_code(rig.manager->auth_sign_out(std::nullopt)), "INTERNAL");
    EXPECT_EQ(rig.manager->session_generation(), before + 1);
    EXPECT_EQ(outcome_code(rig.manager->auth_check_session_generation(before)), "ADO_UNAUTHORIZED");
    // Memory is cleared only once the store let go.
    EXPECT_EQ(rig.manager->auth_pat_organizations(), std::vector<std::string>{"a-org"});
}

TEST(AuthSessionHeader, PatOfTheExactOrganisationElseTheEntraToken)
{
    ManagerRig rig;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("contoso", "pat-c").has_value());
    // Already expired: a PAT header must not look at the Entra token at all.
    ASSERT_TRUE(rig.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(-1h, "entra-access"))
                    .has_value());
    // No answer is scripted and the Entra token ran out an hour ago, so a header that consulted
    // Entra first would show up as a failure or as a request.
    auto const pat_header = rig.manager->auth_authorization_header("contoso");
    ASSERT_TRUE(pat_header.has_value());
    // The user name is empty, so the encoded text starts with the colon: ":pa" becomes "OnBh" and
    // "t-c" becomes "dC1j".
    expect_same_secret(*pat_header, "Basic " + std::string("OnBhdC1j")); // ":pat-c"
    EXPECT_TRUE(rig.transport->script.requests().empty());
    // Another letter case or a surrounding space is another organisation.
    for (auto const* organization : {"Contoso", " contoso"}) {
        SCOPED_TRACE(organization);
        rig.clock->advance(2h);
        rig.transport->script.push_response(200, testing::token_answer("entra-fresh", "refresh-2"));
        auto const header = rig.manager->auth_authorization_header(organization);
        ASSERT_TRUE(header.has_value()) << outcome_code(header);
        expect_same_secret(*header, "Bearer entra-fresh");
    }
}

TEST(AuthSessionHeader, OnlyPatsAndNoOrganisationIsUnauthorized)
{
    ManagerRig rig;
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("contoso", "pat-c").has_value());
    // A stored token is not lent out: leaving the organisation open does not pick the one that
    // exists, and "fabrikam" does not get the token of "contoso". With no Entra session to fall
    // back on, both calls fail.
    EXPECT_EQ(outcome_code(rig.manager->auth_authorization_header(std::nullopt)), "ADO_UNAUTHORIZED");
    EXPECT_EQ(outcome_code(rig.manager->auth_authorization_header("fabrikam")), "ADO_UNAUTHORIZED");
}

TEST(AuthSessionRefresh, RefreshesAtSixtySecondsLeftAndNotBefore)
{
    struct Row {
        char const* name;
        std::chrono::system_clock::duration left;
        bool refreshed;
    };
    // The limit is inclusive: exactly 60 s left refreshes, one nanosecond more does not. That row
    // also requires the expiry to be compared at full clock precision, since cutting it to whole
    // seconds would turn it into 60 s and trigger a refresh.
    std::vector<Row> const rows{
        {"61 s", 61s, false},
        {"60 s and 1 ns", 60s + 1ns, false},
        {"exactly 60 s", 60s, true},
        {"an hour ago", -1h, true},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ManagerRig rig;
        ASSERT_TRUE(rig.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(row.left))
                        .has_value());
        // The answer is queued for the rows without a refresh too, so that an unwanted refresh
        // would succeed and be caught by the header and the request count.
        rig.transport->script.push_response(200, testing::token_answer("access-2", "refresh-2"));
        auto const header = rig.manager->auth_authorization_header(std::nullopt);
        ASSERT_TRUE(header.has_value()) << outcome_code(header);
        expect_same_secret(*header, row.refreshed ? "Bearer access-2" : "Bearer access-1");
        EXPECT_EQ(rig.transport->script.requests().size(), row.refreshed ? 1u : 0u);
        EXPECT_EQ(rig.manager->session_generation(), 1u); // a refresh never moves it
    }
}

TEST(AuthSessionRefresh, SendsTheRefreshFormAndStoresTheNewTokens)
{
    ManagerRig rig;
    // With 30 s left the token is already due, so the first header request refreshes. The tenant
    // given here must reappear in the token URL and in the stored record.
    ASSERT_TRUE(rig.manager->auth_complete_entra_sign_in("contoso.com", testing::tokens_expiring_in(30s)).has_value());
    // The answer brings no new refresh token, and its lifetime is 7200 seconds.
    rig.transport->script.push_response(200, testing::token_answer("access-2", std::nullopt, 7200));
    ASSERT_TRUE(rig.manager->auth_authorization_header(std::nullopt).has_value());

    auto const requests = rig.transport->script.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, http::HttpMethod::post);
    EXPECT_EQ(requests[0].url, "https://login.test/contoso.com/oauth2/v2.0/token");
    // The refresh token travels in the form; the request has no authorization of its own.
    EXPECT_FALSE(requests[0].authorization.has_value());
    EXPECT_EQ(requests[0].max_body_bytes, std::optional<std::size_t>(auth::token_answer_limit));
    // get_if yields null when the body is of another kind, which the next line turns into a test
    // failure before the form is read.
    auto const* form = std::get_if<http::FormBody>(&requests[0].body);
    ASSERT_NE(form, nullptr);
    // The pairs are checked by position, so their order is part of what is expected here.
    ASSERT_EQ(form->pairs.size(), 4u);
    EXPECT_EQ(form->pairs[0], (std::pair<std::string, std::string>{"grant_type", "refresh_token"}));
    EXPECT_EQ(form->pairs[1].first, "client_id");
    EXPECT_EQ(form->pairs[2].first, "refresh_token");
    expect_same_secret(form->pairs[2].second, "refresh-1");
    EXPECT_EQ(form->pairs[3], (std::pair<std::string, std::string>{
                                  "scope", "499b84ac-1321-427f-aa17-267ca6975798/.default offline_access"}));

    auto const stored = auth::read_stored_credential(rig.store->value("@entra").value_or(""));
    ASSERT_TRUE(stored.has_value());
    auto const& entra = std::get<auth::StoredCredential::Entra>(stored->value);
    expect_same_secret(entra.access_token, "access-2");
    // The old refresh token is not carried over when the answer omits one: the stored record
    // replaces both tokens together.
    EXPECT_FALSE(entra.refresh_token.has_value());
    // The clock stands at 1'700'000'000 when the answer arrives, and 7200 seconds are added to it.
    EXPECT_EQ(entra.expires_at_epoch, 1'700'007'200u);
    EXPECT_EQ(entra.tenant, "contoso.com");
    // Tenant and method are not part of the answer; they are taken over from the session that was
    // refreshed.
    EXPECT_EQ(entra.method, "entra_pkce");

    // Without a refresh token the next due refresh fails without a request.
    rig.clock->advance(2h);
    // Two hours are exactly the 7200 seconds of the new token, so nothing is left of it and a
    // refresh is due.
    EXPECT_EQ(outcome_code(rig.manager->auth_authorization_header(std::nullopt)), "AUTH_TOKEN_EXPIRED");
    EXPECT_EQ(rig.transport->script.requests().size(), 1u);
}

TEST(AuthSessionRefresh, FailuresLeaveTheSessionForTheNextTry)
{
    struct Row {
        char const* name;
        Result<http::HttpResponse> answer;
        char const* code;
    };
    auto const answer = [](std::uint16_t status, std::string body) {
        http::HttpResponse response;
        response.status = status;
        response.body = std::move(body);
        return Result<http::HttpResponse>(std::move(response));
    };
    // The same status 400 leads to two codes: a refused grant means that the session has expired,
    // while "interaction_required" means that the flow was blocked. A 200 without an access token
    // is a mapping failure and not a success, and the last row has no HTTP response at all.
    std::vector<Row> const rows{
        {"invalid grant", answer(400, R"({"error":"invalid_grant","error_description":"AADSTS70008: gone"})"),
         "AUTH_TOKEN_EXPIRED"},
        {"access denied", answer(400, R"({"error":"access_denied"})"), "AUTH_TOKEN_EXPIRED"},
        {"conditional access", answer(400, R"({"error":"interaction_required","error_description":"AADSTS50076"})"),
         "AUTH_FLOW_BLOCKED"},
        {"server error", answer(503, ""), "ADO_SERVER_ERROR"},
        {"not a token answer", answer(200, R"({"token_type":"Bearer"})"), "MAPPING_FAILED"},
        {"offline", std::unexpected(AppError(AppErrorKind::network_offline)), "NETWORK_OFFLINE"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ManagerRig rig;
        ASSERT_TRUE(rig.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(10s))
                        .has_value());
        // Kept as the whole stored text, so that a change to any field of the record would be
        // noticed.
        auto const stored_before = rig.store->value("@entra");
        rig.transport->script.push(row.answer);
        EXPECT_EQ(outcome_code(rig.manager->auth_authorization_header(std::nullopt)), row.code);
        EXPECT_EQ(rig.transport->script.requests().size(), 1u); // never retried
        // EXPECT_EQ would print both records with their tokens on a mismatch; comparing inside
        // EXPECT_TRUE prints just the expression.
        EXPECT_TRUE(rig.store->value("@entra") == stored_before);

        rig.transport->script.push_response(200, testing::token_answer("access-2", "refresh-2"));
        // Even after "invalid_grant" the session is kept, so the next call sends the refresh again
        // and can succeed.
        auto const header = rig.manager->auth_authorization_header(std::nullopt);
        ASSERT_TRUE(header.has_value());
        expect_same_secret(*header, "Bearer access-2");
    }
}

TEST(AuthSessionRefresh, WithoutARefreshTokenNothingIsSent)
{
    ManagerRig rig;
    ASSERT_TRUE(rig.manager->auth_complete_entra_sign_in("organizations",
                                                         testing::tokens_expiring_in(5s, "access-1", std::nullopt))
                    .has_value());
    // The access token still has five seconds left, but inside the 60 second margin it is no
    // longer handed out. With nothing to refresh it, the call fails before reaching the transport.
    EXPECT_EQ(outcome_code(rig.manager->auth_authorization_header(std::nullopt)), "AUTH_TOKEN_EXPIRED");
    EXPECT_TRUE(rig.transport->script.requests().empty());
}

TEST(AuthSessionRace, ASignOutDuringTheRefreshWins)
{
    for (bool const of_everything : {true, false}) {
        SCOPED_TRACE(of_everything ? "sign-out of everything" : "sign-out of one organisation");
        ManagerRig rig;
        ASSERT_TRUE(rig.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(10s))
                        .has_value());
        rig.transport->script.push_response(200, testing::token_answer("access-2", "refresh-2"));
        // Runs while the refresh is under way, so the sign-out lands between the request and its
        // answer. The manager must not hold a lock across the send that a sign-out needs as well.
        // Organisation "x" has no entry, so that variant changes the generation and nothing else.
        rig.transport->on_send = [&](http::HttpRequest const&) {
            ASSERT_TRUE(rig.manager->auth_sign_out(of_everything ? std::nullopt : std::optional<std::string_view>("x"))
                            .has_value());
        };
        // The refresh got a good answer, but the generation moved from 1 to 2 meanwhile, so the
        // caller receives neither the new token nor the old one.
        EXPECT_EQ(outcome_code(rig.manager->auth_authorization_header(std::nullopt)), "ADO_UNAUTHORIZED");
        auto const stored = auth::read_stored_credential(rig.store->value("@entra").value_or(""));
        if (of_everything) {
            EXPECT_FALSE(stored.has_value()) << "the refresh brought a signed-out session back";
            EXPECT_EQ(rig.manager->auth_current_method().value(), std::optional<AuthMethod>());
        } else {
            ASSERT_TRUE(stored.has_value());
            // The Entra session survives the sign-out of another organisation, but with its old
            // token: "access-2" must not have been stored.
            expect_same_secret(std::get<auth::StoredCredential::Entra>(stored->value).access_token, "access-1");
        }
    }
}

// A sign-in during the refresh counts as much as a sign-out. The token for "fabrikam" does not
// touch the Entra session, yet it raises the generation, and that alone makes the refresh discard
// its answer.
TEST(AuthSessionRace, APatSignInDuringTheRefreshDropsItsTokens)
{
    ManagerRig rig;
    ASSERT_TRUE(rig.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(10s)).has_value());
    rig.transport->script.push_response(200, testing::token_answer("access-2", "refresh-2"));
    rig.transport->on_send = [&](http::HttpRequest const&) {
        rig.transport->on_send = nullptr;
        ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("fabrikam", "pat-f").has_value());
    };
    EXPECT_EQ(outcome_code(rig.manager->auth_authorization_header(std::nullopt)), "ADO_UNAUTHORIZED");

    // The Entra session is still there, with its old tokens, and the next request refreshes.
    rig.transport->script.push_response(200, testing::token_answer("access-3", "refresh-3"));
    auto const header = rig.manager->auth_authorization_header(std::nullopt);
    ASSERT_TRUE(header.has_value());
    expect_same_secret(*header, "Bearer access-3");
    // One request whose tokens were dropped and one that was used; the dropped refresh was not
    // repeated within the same call.
    EXPECT_EQ(rig.transport->script.requests().size(), 2u);
}

TEST(AuthSessionGeneration, AuthorizeRequestKeepsTheGenerationAcrossARefresh)
{
    ManagerRig rig;
    // With no time left the token has to be refreshed inside auth_authorize_request. The
    // generation returned beside the header must still be the 1 of this sign-in, or the caller's
    // later check would refuse its own result.
    ASSERT_TRUE(rig.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(0s)).has_value());
    rig.transport->script.push_response(200, testing::token_answer("access-2", "refresh-2"));
    auto const authorized = rig.manager->auth_authorize_request(std::nullopt);
    ASSERT_TRUE(authorized.has_value());
    EXPECT_EQ(authorized->generation, 1u);
    expect_same_secret(authorized->header, "Bearer access-2");
    EXPECT_TRUE(rig.manager->auth_check_session_generation(authorized->generation).has_value());

    // A sign-in of another organisation turns a result fetched before it away.
    ASSERT_TRUE(rig.manager->auth_sign_in_with_pat("fabrikam", "pat-f").has_value());
    EXPECT_EQ(outcome_code(rig.manager->auth_check_session_generation(authorized->generation)), "ADO_UNAUTHORIZED");
    // The second sign-in made 2 the current generation, so the check passes for that value and
    // fails for the earlier 1.
    EXPECT_TRUE(rig.manager->auth_check_session_generation(2).has_value());
}

TEST(AuthSessionGeneration, AFailedSignInLeavesItAlone)
{
    ManagerRig rig;
    // The store refuses the credential itself. Unlike a failed sign-out, a failed sign-in leaves
    // the generation as it was, because no session has changed.
    rig.store->failing_sets.insert("@entra");
    EXPECT_EQ(outcome_code(rig.manager->auth_complete_entra_sign_in("organizations", testing::tokens_expiring_in(1h))),
              "INTERNAL");
    EXPECT_EQ(rig.manager->session_generation(), 0u);
    EXPECT_EQ(rig.manager->auth_current_method().value(), std::optional<AuthMethod>());
}

} // namespace
} // namespace brinkel::session
