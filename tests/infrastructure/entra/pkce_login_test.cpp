#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "infrastructure/auth/entra_pkce/callback_answer.hpp"
#include "infrastructure/auth/entra_pkce/pending_login.hpp"
#include "infrastructure/auth/entra_pkce/pkce_login.hpp"
#include "infrastructure/auth/entra_pkce/pkce_values.hpp"
#include "infrastructure/http/curl_transport.hpp"
#include "tests/infrastructure/entra/browser_stand_ins.hpp"
#include "tests/infrastructure/entra/entra_test_support.hpp"
#include "tests/infrastructure/entra/fake_authority.hpp"
#include "tests/support/doubles/capturing_sink.hpp"
#include "tests/support/doubles/manual_monotonic_clock.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"
#include "tests/support/doubles/scripted_transport.hpp"

namespace brinkel::auth {
namespace {

using namespace std::chrono_literals;
using testing::answer_body;
using testing::answer_status;
using testing::expect_same_secret;
using testing::ScriptedBrowser;

// A name under the reserved .test domain; the scripted transport answers in its place, so it need
// not resolve.
constexpr std::string_view authority = "https://login.example.test";
constexpr std::string_view target = "brinkel_lib::infrastructure::auth::entra_pkce";

EntraConfig const config{.client_id = "test-client", .tenant = "contoso.onmicrosoft.com"};

// The lifetime is written as a bare JSON number, and the access token is pasted in without
// escaping.
std::string token_body(std::string_view access, std::uint64_t expires_in)
{
    return R"({"access_token":")" + std::string(access) + R"(","refresh_token":"fake-refresh","expires_in":)"
           + std::to_string(expires_in) + "}";
}

// One sign-in's surroundings: a scripted token endpoint, clocks the test drives and a
// cancel channel the test holds.
struct SignIn {
    // Shared with the login, so the test can still read the recorded requests after the run.
    std::shared_ptr<http::ScriptedTransport> transport = std::make_shared<http::ScriptedTransport>();
    ManualMonotonicClock clock;
    // A fixed start makes expiry exact: 1,700,000,000 s plus a lifetime of 1234 s is 1,700,001,234
    // s.
    ManualWallClock wall_clock{std::chrono::system_clock::time_point{} + 1'700'000'000s};
    // The sender lives as long as the fixture and none of these tests cancels through it; the
    // cancelling tests take their receiver from a PendingLoginSlot guard instead.
    std::pair<CancelSender, CancelReceiver> channel = make_cancel_channel();

    // Hands out pointers to this object's own clocks, so the SignIn has to outlive any login that
    // uses the result.
    PkceLoginEnvironment environment(std::string_view base = authority) const
    {
        return {.authority = std::string(base), .clock = &clock, .wall_clock = &wall_clock};
    }

    // Blocks until the login has ended, so answers must be scripted beforehand, and a test that
    // wants to intervene has to call it from another thread.
    Result<EntraTokens> run(std::shared_ptr<UrlOpener> opener, std::chrono::milliseconds limit = pkce_login_time_limit)
    {
        return run_pkce_loopback_login({transport, std::move(opener)}, config, channel.second, limit, environment());
    }
};

// No diagnostic event may carry any of these.
void expect_no_secret_in(std::vector<DiagEvent> const& events, std::vector<std::string> const& secrets)
{
    for (auto const& event : events) {
        // Message and fields are joined into one text, so a secret is found wherever in the event
        // it was put.
        std::string text = event.message;
        for (auto const& field : event.fields)
            text += " " + field.name + "=" + field.value;
        // An empty string is found in any text, so empty secrets are skipped. The failure output
        // names the event and not the secret, which keeps the test log from leaking it.
        for (auto const& secret : secrets)
            EXPECT_TRUE(secret.empty() || text.find(secret) == std::string::npos)
                << "a secret appears in the event \"" << event.message << "\"";
    }
}

TEST(PkceLogin, ExchangesTheRedirectedCodeForTokens)
{
    auto const sink = std::make_shared<CapturingSink>();
    // Installed before the login runs so that its start event is captured too; the scope ends with
    // the test.
    ScopedDiagSink const installed(sink);
    SignIn sign_in;
    // Queued before the run, because the exchange happens inside the blocking call below.
    sign_in.transport->push_response(200, token_body("fake-access", 1234));
    auto const browser = std::make_shared<ScriptedBrowser>(testing::redirect_with_query("code=fake-code"));

    auto const tokens = sign_in.run(browser);

    ASSERT_TRUE(tokens) << app_error_code(tokens.error());
    expect_same_secret(tokens->access_token, "fake-access", "access token");
    // The expiry is the wall clock plus the answer's expires_in; the manual clock has not moved,
    // so equality holds to the second.
    EXPECT_EQ(tokens->expires_at, sign_in.wall_clock.now() + 1234s);
    std::string const shown = browser->shown();
    EXPECT_EQ(answer_status(shown), 200);
    EXPECT_EQ(answer_body(shown), callback_success_page);

    ASSERT_EQ(browser->opened().size(), 1u);
    auto const address = testing::read_authorize_address(browser->opened().front());
    EXPECT_EQ(address.base, "https://login.example.test/contoso.onmicrosoft.com/oauth2/v2.0/authorize");
    std::vector<std::string> keys;
    for (auto const& pair : address.query)
        keys.push_back(pair.first);
    // Compared as an ordered list, so a missing, extra or reordered parameter fails.
    EXPECT_EQ(keys, (std::vector<std::string>{"client_id", "response_type", "redirect_uri", "response_mode", "scope",
                                              "state", "code_challenge", "code_challenge_method", "prompt"}));
    // 16 random bytes are 128 bits, which at 6 bits a character take 22 characters without
    // padding.
    EXPECT_EQ(address.value("state").size(), 22u);
    // The port differs from run to run, so the expected text is built from the port found in the
    // address itself.
    EXPECT_EQ(address.value("redirect_uri"), "http://localhost:" + std::to_string(address.redirect_port()) + "/callback");

    auto const requests = sign_in.transport->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, "https://login.example.test/contoso.onmicrosoft.com/oauth2/v2.0/token");
    // The client proves itself with the code verifier, so the exchange carries no credentials in a
    // header.
    EXPECT_FALSE(requests[0].authorization.has_value());
    auto const* form = std::get_if<http::FormBody>(&requests[0].body);
    ASSERT_NE(form, nullptr);
    // Checked with ASSERT because the lines below index into the pairs.
    ASSERT_EQ(form->pairs.size(), 6u);
    EXPECT_EQ(form->pairs[2].first, "code");
    expect_same_secret(form->pairs[2].second, "fake-code", "code");
    // The token endpoint compares this with the authorize request's value, so both requests must
    // carry the same text, port included.
    EXPECT_EQ(form->pairs[3].second, address.value("redirect_uri"));
    EXPECT_EQ(form->pairs[5].first, "code_verifier");
    EXPECT_EQ(form->pairs[5].second.size(), 64u);
    // Hashing the sent verifier again must give the challenge from the browser's address; a pair
    // generated anew between the two steps would fail here.
    EXPECT_TRUE(pkce_challenge_for(form->pairs[5].second) == address.value("code_challenge"))
        << "the verifier sent is not the one behind the challenge";

    auto const started = sink->events_with_message("PKCE 로그인 시작");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started.front().level, DiagLevel::info);
    EXPECT_EQ(started.front().target, target);
    // The list includes the verifier, state and challenge of this very run, since fixed sample
    // values could not reveal a leak of generated ones.
    expect_no_secret_in(sink->events(), {"fake-code", "fake-access", "fake-refresh", form->pairs[5].second,
                                         address.value("state"), address.value("code_challenge")});
}

TEST(PkceLogin, JudgesTheTokenEndpointAnswer)
{
    struct Row {
        std::string_view name;
        // Holds a Result so that a row can stand for a transport failure as well as for an HTTP
        // answer.
        Result<http::HttpResponse> answer;
        AppErrorKind expected;
    };
    auto const response = [](std::uint16_t status, std::string body) {
        http::HttpResponse answer;
        answer.status = status;
        answer.body = std::move(body);
        return Result<http::HttpResponse>(answer);
    };
    // The first row has status 200 but no access token, so success is judged by the body too. The
    // 503 row has a body that is not JSON and is judged by its status, and the last row's
    // transport error has to come through unchanged.
    Row const rows[] = {
        {"2xx that is not a token answer", response(200, R"({"token_type":"Bearer"})"), AppErrorKind::mapping_failed},
        {"invalid grant", response(400, R"({"error":"invalid_grant","error_description":"bad"})"),
         AppErrorKind::auth_grant_invalid},
        {"redirect mismatch", response(400, R"({"error":"invalid_request","error_description":"AADSTS50011"})"),
         AppErrorKind::auth_redirect_mismatch},
        {"server trouble", response(503, "busy"), AppErrorKind::ado_server_error},
        {"nothing received", std::unexpected(AppError(AppErrorKind::network_offline)), AppErrorKind::network_offline},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so neither scripted answers nor recorded requests carry over.
        SignIn sign_in;
        sign_in.transport->push(row.answer);
        auto const browser = std::make_shared<ScriptedBrowser>(testing::redirect_with_query("code=c"));
        auto const tokens = sign_in.run(browser);
        ASSERT_FALSE(tokens);
        EXPECT_EQ(app_error_code(tokens.error()), app_error_code(row.expected));
        // The browser was told of success before the exchange was tried.
        EXPECT_EQ(answer_status(browser->shown()), 200);
    }
}

TEST(PkceLogin, ADeniedRedirectEndsWithoutExchange)
{
    SignIn sign_in;
    auto const browser = std::make_shared<ScriptedBrowser>(testing::redirect_with_query("error=access_denied"));
    // No answer is queued, because a redirect that carries an error must end the login before any
    // exchange.
    auto const tokens = sign_in.run(browser);
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error().kind(), AppErrorKind::auth_access_denied);
    EXPECT_EQ(answer_body(browser->shown()), callback_failure_page);
    EXPECT_TRUE(sign_in.transport->requests().empty());
}

TEST(PkceLogin, ABrowserThatCannotStartEndsTheSignIn)
{
    SignIn sign_in;
    auto const browser = std::make_shared<testing::BrokenBrowser>();
    auto const tokens = sign_in.run(browser);
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error().kind(), AppErrorKind::auth_browser_open_failed);
    // One attempt: a failed browser start is reported at once and not retried.
    EXPECT_EQ(browser->attempts, 1);
    EXPECT_TRUE(sign_in.transport->requests().empty());
}

TEST(PkceLogin, AnUnusableAuthorityStopsBeforeTheBrowser)
{
    SignIn sign_in;
    auto const browser = std::make_shared<testing::BrokenBrowser>();
    // Without a scheme the authority cannot serve as the base of an absolute address. The login
    // has to notice this while building the address, so the browser is still untouched.
    auto const tokens = run_pkce_loopback_login({sign_in.transport, browser}, config, sign_in.channel.second,
                                                pkce_login_time_limit, sign_in.environment("login.example.test"));
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error(), AppError::internal("authorize URL 구성 실패: relative URL without a base"));
    EXPECT_EQ(browser->attempts, 0);
}

TEST(PkceLogin, GivesUpWhenTheTimeLimitPasses)
{
    auto const sink = std::make_shared<CapturingSink>();
    ScopedDiagSink const installed(sink);
    SignIn sign_in;
    std::promise<void> opened;
    auto opened_signal = opened.get_future();
    auto const browser = std::make_shared<ScriptedBrowser>(testing::stay_on_the_page(opened));
    // The login would block this thread, which is needed to advance the clock.
    auto flow = std::async(std::launch::async, [&] { return sign_in.run(browser); });
    // These 30 s are real time and just keep a broken login from hanging the test; the limit under
    // test runs on the manual clock.
    ASSERT_EQ(opened_signal.wait_for(30s), std::future_status::ready);

    // The limit counts from after the browser start, which has happened now.
    sign_in.clock.advance(299s);
    // The short real wait gives the login a chance to notice the new time; still running is the
    // right outcome here.
    EXPECT_EQ(flow.wait_for(50ms), std::future_status::timeout) << "gave up before the limit";
    // Advances in small steps until the login ends, since it may have read its starting time after
    // the first advance and then needs more than one further second. The 600 steps bound the loop
    // if it never gives up.
    for (int step = 0; step < 600 && flow.wait_for(5ms) != std::future_status::ready; ++step)
        sign_in.clock.advance(1s);
    ASSERT_EQ(flow.wait_for(30s), std::future_status::ready);

    auto const tokens = flow.get();
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error().kind(), AppErrorKind::auth_login_timeout);
    auto const events = sink->events_with_message("PKCE 콜백 대기 timeout");
    // Exactly one event, so the waiting loop may not log on each of its wake-ups.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().level, DiagLevel::info);
    EXPECT_TRUE(sign_in.transport->requests().empty());
}

TEST(PkceLogin, ACancelFromAnotherTaskEndsTheWait)
{
    auto const sink = std::make_shared<CapturingSink>();
    ScopedDiagSink const installed(sink);
    SignIn sign_in;
    auto const slot = std::make_shared<PendingLoginSlot>();
    // The guard stays in this test's hands, so the slot is still occupied after the login has
    // returned.
    auto guard = begin_pending_login(slot);
    ASSERT_TRUE(guard);
    std::promise<void> opened;
    auto opened_signal = opened.get_future();
    auto const browser = std::make_shared<ScriptedBrowser>(testing::stay_on_the_page(opened));
    auto flow = std::async(std::launch::async, [&] {
        return run_pkce_loopback_login({sign_in.transport, browser}, config, guard->cancel_receiver(),
                                       pkce_login_time_limit, sign_in.environment());
    });
    ASSERT_EQ(opened_signal.wait_for(30s), std::future_status::ready);
    // Sent from the test's thread while the login waits for a redirect that never comes; the
    // manual clock stands still, so the time limit cannot be what ends it.
    cancel_pending_login(*slot);
    ASSERT_EQ(flow.wait_for(30s), std::future_status::ready);

    auto const tokens = flow.get();
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error().kind(), AppErrorKind::auth_login_cancelled);
    EXPECT_EQ(sink->events_with_message("PKCE 로그인 취소").size(), 1u);
    EXPECT_EQ(slot->state(), PendingLoginState::cancelling) << "the slot is the caller's to release";
}

TEST(PkceLogin, ACancelDuringTheBrowserStartIsHeldUntilTheWait)
{
    SignIn sign_in;
    auto const slot = std::make_shared<PendingLoginSlot>();
    auto guard = begin_pending_login(slot);
    ASSERT_TRUE(guard);
    // Even a redirect already on its way loses to a cancel that came first.
    auto const browser = std::make_shared<ScriptedBrowser>([](testing::AuthorizeAddress const&) { return std::string(); },
                                                           [&] { cancel_pending_login(*slot); });
    // Runs on the test's own thread: the cancel comes from the browser's callback, so no second
    // thread is needed to time it.
    auto const tokens = run_pkce_loopback_login({sign_in.transport, browser}, config, guard->cancel_receiver(),
                                                pkce_login_time_limit, sign_in.environment());
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error().kind(), AppErrorKind::auth_login_cancelled);
    // The cancel did not stop the browser from being opened; it took effect in the wait that
    // followed.
    EXPECT_EQ(browser->opened().size(), 1u);
}

TEST(PkceLogin, SignsInAgainstALocalIdentityPlatform)
{
    auto const sink = std::make_shared<CapturingSink>();
    ScopedDiagSink const installed(sink);
    // Checks the requests itself, so success here means that both halves of the login agree with
    // each other over real HTTP, encoding included.
    testing::FakeAuthority identity_platform;
    // The total timeout bounds a stuck exchange in real time.
    auto transport = http::CurlTransport::create({.user_agent = "brinkel-test", .total_timeout = 30'000ms});
    ASSERT_TRUE(transport);
    auto const browser = std::make_shared<ScriptedBrowser>(testing::follow_the_authority());
    SystemWallClock const wall_clock;
    SteadyMonotonicClock const clock;
    // The sender stays in scope and unused, so the channel is neither cancelled nor closed by its
    // destruction during the login.
    auto [sender, receiver] = make_cancel_channel();
    auto const before = wall_clock.now();

    auto const tokens = run_pkce_loopback_login(
        {*transport, browser}, config, receiver, pkce_login_time_limit,
        {.authority = identity_platform.base(), .clock = &clock, .wall_clock = &wall_clock});

    // The platform answers each refusal alike, so its own recorded reason is printed to show which
    // check failed.
    ASSERT_TRUE(tokens) << app_error_code(tokens.error()) << ": " << identity_platform.last_refusal();
    expect_same_secret(tokens->access_token, testing::FakeAuthority::access_token, "access token");
    ASSERT_TRUE(tokens->refresh_token.has_value());
    expect_same_secret(*tokens->refresh_token, testing::FakeAuthority::refresh_token, "refresh token");
    // Real clocks move during the login, so the expiry is bracketed: a login running from second
    // 100 to 102 must give a value from 3699 to 3701.
    EXPECT_GE(tokens->expires_at, before + 3599s);
    EXPECT_LE(tokens->expires_at, wall_clock.now() + 3599s);
    // One request each shows that the login did not repeat a step on its way to success.
    EXPECT_EQ(identity_platform.authorize_requests(), 1);
    EXPECT_EQ(identity_platform.token_requests(), 1);
    EXPECT_EQ(answer_body(browser->shown()), callback_success_page);
    expect_no_secret_in(sink->events(), {std::string(testing::FakeAuthority::issued_code),
                                         std::string(testing::FakeAuthority::access_token),
                                         std::string(testing::FakeAuthority::refresh_token)});
}

} // namespace
} // namespace brinkel::auth
