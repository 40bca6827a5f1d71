/*
 * Runs a real loopback listener on a background thread and talks to it over TCP, while time is
 * moved by hand. ServedListener binds a port, prepares host, state and cancel channel, and then
 * starts serve_pkce_callback. Tests send requests from the main thread and collect the one final
 * outcome with result(). A refused request leaves the listener running until the eighth, while a
 * code, a believed failure, a cancel, the time limit or an accept error ends it.
 */
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <sys/socket.h>

#include <gtest/gtest.h>

#include "infrastructure/auth/entra_pkce/callback_answer.hpp"
#include "infrastructure/auth/entra_pkce/callback_server.hpp"
#include "infrastructure/auth/entra_pkce/pkce_values.hpp"
#include "infrastructure/auth/entra_pkce/token_exchange.hpp"
#include "tests/infrastructure/entra/entra_test_support.hpp"
#include "tests/support/doubles/capturing_sink.hpp"
#include "tests/support/doubles/manual_monotonic_clock.hpp"

namespace brinkel::auth {
namespace {

using namespace std::chrono_literals;
using testing::answer_body;
using testing::answer_status;
using testing::browser_request;
using testing::LoopbackClient;

// The header block every answer carries, written out as the browser receives it.
std::string expected_answer(std::string_view status_line, std::size_t length, std::string_view page)
{
    // The length is a parameter rather than page.size(), so the tests state the expected
    // Content-Length as a number of their own.
    return std::string(status_line) + "\r\n"
           "Content-Type: text/html; charset=utf-8\r\n"
           "Content-Length: " + std::to_string(length) + "\r\n"
           "Cache-Control: no-store\r\n"
           "Pragma: no-cache\r\n"
           "X-Content-Type-Options: nosniff\r\n"
           "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; base-uri 'none'\r\n"
           "Connection: close\r\n"
           "\r\n" + std::string(page);
}

// A listener served on its own thread under a hand-driven clock, as the sign-in runs it.
class ServedListener {
public:
    // The 24 hours are counted on the manual clock. No test advances it by more than 60 seconds,
    // so the limit matters only where a shorter one is passed.
    explicit ServedListener(std::chrono::seconds time_limit = 24h)
    {
        auto bound = LoopbackListener::bind();
        EXPECT_TRUE(bound);
        listener_.emplace(std::move(*bound));
        port_ = *listener_->local_port();
        // Derived from the bound port, so it can be set only after binding.
        host_ = pkce_expected_host(port_);
        state_ = pkce_new_state();
        auto [sender, receiver] = make_cancel_channel();
        sender_.emplace(std::move(sender));
        receiver_ = receiver;
        deadline_ = clock_.now() + time_limit;
        // Has to come last: the lambda captures `this` and reads the listener, host, state,
        // deadline and receiver from the new thread. The async policy is needed because a deferred
        // call would not start until result(), and clients would wait for an answer in vain.
        served_ = std::async(std::launch::async, [this] {
            return serve_pkce_callback(*listener_, host_, state_, CallbackWaitBounds{clock_, deadline_, receiver_});
        });
    }

    ~ServedListener()
    {
        sender_.reset();
        // The thread uses the members by reference and must be over before they are destroyed.
        // After result() the future is no longer valid, and waiting on it would be undefined.
        if (served_.valid())
            served_.wait();
    }

    std::uint16_t port() const { return port_; }
    std::string const& host() const { return host_; }
    std::string const& state() const { return state_; }
    ManualMonotonicClock& clock() { return clock_; }
    LoopbackListener& listener() { return *listener_; }
    void cancel() { sender_->signal(); }

    // The code goes into the query as it stands, so a caller must pass it already percent-encoded
    // where needed.
    std::string callback_target(std::string_view code) const
    {
        return "/callback?code=" + std::string(code) + "&state=" + state_;
    }

    // Uses a new connection for each request and blocks until the server closes it, so the calls
    // reach the listener strictly one after another.
    std::string exchange(std::string_view request)
    {
        LoopbackClient client(port_);
        client.send(request);
        return client.read_to_end();
    }

    // Polls without blocking. Call it only before result(), which leaves the future without a
    // state.
    bool finished() { return served_.wait_for(0s) == std::future_status::ready; }

    CallbackServeResult result()
    {
        // Thirty seconds of real time, independent of the manual clock. If they run out, the test
        // is marked as failed and the listener cancelled, so that get() below can return.
        if (served_.wait_for(30s) != std::future_status::ready) {
            ADD_FAILURE() << "the listener did not end";
            cancel();
        }
        // Takes the value out of the future, so result() works once per listener.
        return served_.get();
    }

private:
    std::optional<LoopbackListener> listener_;
    std::uint16_t port_ = 0;
    std::string host_;
    std::string state_;
    ManualMonotonicClock clock_;
    MonotonicInstant deadline_;
    std::optional<CancelSender> sender_;
    CancelReceiver receiver_;
    // Declared last and therefore destroyed first, before the members its thread works on.
    std::future<CallbackServeResult> served_;
};

// The fatal assertion leaves only this helper; the calling test carries on.
void expect_code(CallbackServeResult const& result, std::string_view code)
{
    auto const* received = std::get_if<CallbackCode>(&result);
    ASSERT_NE(received, nullptr) << "the listener did not yield a code";
    testing::expect_same_secret(received->code, code, "code");
}

void expect_error(CallbackServeResult const& result, AppErrorKind kind)
{
    auto const* error = std::get_if<AppError>(&result);
    ASSERT_NE(error, nullptr) << "the listener did not fail";
    EXPECT_EQ(app_error_code(error->kind()), app_error_code(kind));
}

// The other tests repeat these sizes as Content-Length values, so a changed page text needs its
// number changed in both places.
TEST(CallbackPages, HaveTheirByteLengths)
{
    EXPECT_EQ(callback_empty_page.size(), 108u);
    EXPECT_EQ(callback_success_page.size(), 243u);
    EXPECT_EQ(callback_failure_page.size(), 263u);
}

TEST(CallbackServer, HandsOverTheCodeWithTheSuccessPage)
{
    ServedListener served;
    // Upper case on purpose: the host must match regardless of case over a real connection too.
    std::string const host = "LOCALHOST:" + std::to_string(served.port());
    EXPECT_EQ(served.exchange(browser_request(served.callback_target("abc"), host)),
              expected_answer("HTTP/1.1 200 OK", 243, callback_success_page));
    expect_code(served.result(), "abc");
}

TEST(CallbackServer, AnswersAndCountsRefusedRequestsThenStillSucceeds)
{
    ServedListener served;
    std::string const port = std::to_string(served.port());
    std::string const state = served.state();
    // In the last row \xC3 opens a two-byte UTF-8 sequence, but "(" cannot continue it, so the
    // head is not valid text.
    struct Row {
        std::string_view name;
        std::string request;
        std::string status_line;
    };
    // Seven refusals: one short of the limit.
    Row const rows[] = {
        {"host by IP", browser_request(served.callback_target("abc"), "127.0.0.1:" + port), "HTTP/1.1 400 Bad Request"},
        {"POST", "POST " + served.callback_target("abc") + " HTTP/1.1\r\nHost: localhost:" + port + "\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed"},
        {"trailing slash", browser_request("/callback/?code=abc&state=" + state, served.host()),
         "HTTP/1.1 404 Not Found"},
        {"favicon", browser_request("/favicon.ico", served.host()), "HTTP/1.1 404 Not Found"},
        {"state twice", browser_request(served.callback_target("abc") + "&state=" + state, served.host()),
         "HTTP/1.1 400 Bad Request"},
        {"error under a wrong state", browser_request("/callback?error=access_denied&state=x", served.host()),
         "HTTP/1.1 400 Bad Request"},
        {"not UTF-8", browser_request("/callback?code=\xC3(&state=" + state, served.host()),
         "HTTP/1.1 400 Bad Request"},
    };
    // Whatever the reason for a refusal, the page is the same 108 bytes; only the status line
    // differs.
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(served.exchange(row.request), expected_answer(row.status_line, 108, callback_empty_page));
    }
    EXPECT_FALSE(served.finished());
    // The eighth connection, but not an eighth refusal: a good request still succeeds after seven
    // bad ones.
    EXPECT_EQ(answer_status(served.exchange(browser_request(served.callback_target("xyz"), served.host()))), 200);
    expect_code(served.result(), "xyz");
}

TEST(CallbackServer, TheEighthRefusalIsAnsweredThenEndsTheSignIn)
{
    auto const sink = std::make_shared<CapturingSink>();
    // Installed before the listener starts, so that it is in place when the serving thread warns,
    // and removed only after that thread has ended.
    ScopedDiagSink const installed(sink);
    ServedListener served;
    for (int request = 1; request <= 8; ++request) {
        SCOPED_TRACE(request);
        std::string const answer = served.exchange(browser_request("/favicon.ico", served.host()));
        EXPECT_EQ(answer_status(answer), 404);
    }
    // The eighth client still gets its 404 before the flow fails, so the refusal is answered first
    // and the limit applied after it.
    expect_error(served.result(), AppErrorKind::auth_grant_invalid);
    auto const warnings = sink->events_with_message("잘못된 loopback 요청이 상한에 도달해 PKCE 흐름을 종료합니다");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings.front().level, DiagLevel::warn);
    EXPECT_EQ(warnings.front().target, "brinkel_lib::infrastructure::auth::entra_pkce");
}

// With the right state the outcome is taken as genuine: one such request ends the sign-in, and the
// browser gets the 263-byte failure page instead of the empty one.
TEST(CallbackServer, ABelievedFailureShowsTheFailurePageAndEnds)
{
    struct Row {
        std::string_view name;
        std::string query; // the state is appended
        AppErrorKind expected;
    };
    Row const rows[] = {
        {"code twice", "code=a&code=b", AppErrorKind::auth_grant_invalid},
        {"empty code", "code=", AppErrorKind::auth_grant_invalid},
        {"access denied", "error=access_denied&error_description=user+said+no", AppErrorKind::auth_access_denied},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // A new listener per row, because each row's request ends the one it is sent to.
        ServedListener served;
        std::string const target = "/callback?" + row.query + "&state=" + served.state();
        EXPECT_EQ(served.exchange(browser_request(target, served.host())),
                  expected_answer("HTTP/1.1 400 Bad Request", 263, callback_failure_page));
        expect_error(served.result(), row.expected);
    }
}

std::string request_of_size(ServedListener const& served, std::size_t size, bool with_blank_line)
{
    std::string request = "GET " + served.callback_target("abc") + " HTTP/1.1\r\nHost: " + served.host() + "\r\nX-Pad: ";
    std::string const ending = with_blank_line ? "\r\n\r\n" : "";
    // Fills the X-Pad value so that the whole request, ending included, is exactly `size` bytes.
    // The size must exceed the fixed part, since the subtraction is unsigned and would wrap.
    request.append(size - request.size() - ending.size(), 'p');
    return request + ending;
}

// The limit of 8192 bytes includes the closing blank line. With 8193 bytes the first 8192 end in
// "\r\n\r", so the head is still incomplete at the limit and gets 400; one byte less and it is
// accepted.
TEST(CallbackServer, ReadsHeadsUpTo8192BytesAndNoMore)
{
    ServedListener served;
    {
        SCOPED_TRACE("8193 bytes without a blank line");
        LoopbackClient client(served.port());
        // The client keeps its side open, so the answer has to come from the size alone, not from
        // the end of the stream.
        client.send(request_of_size(served, 8193, false));
        EXPECT_EQ(client.read_to_end(), expected_answer("HTTP/1.1 400 Bad Request", 108, callback_empty_page));
    }
    {
        SCOPED_TRACE("blank line completed by the 8193rd byte");
        EXPECT_EQ(answer_status(served.exchange(request_of_size(served, 8193, true))), 400);
    }
    {
        SCOPED_TRACE("stream ended before the blank line");
        LoopbackClient client(served.port());
        client.send("GET /callback HTTP/1.1\r\nHost: " + served.host() + "\r\n");
        // Closes only the sending direction; the answer can still be read.
        client.finish_sending();
        EXPECT_EQ(answer_status(client.read_to_end()), 400);
    }
    // Three refusals so far, still below the limit of eight.
    EXPECT_FALSE(served.finished());
    std::string const exact = request_of_size(served, 8192, true);
    ASSERT_EQ(exact.size(), 8192u);
    EXPECT_EQ(answer_status(served.exchange(exact)), 200);
    expect_code(served.result(), "abc");
}

TEST(CallbackServer, ASilentConnectionIsAnsweredAfterFiveSecondsAndCounted)
{
    ServedListener served;
    LoopbackClient silent(served.port());
    auto advanced = 0s;
    // Each round gives the server up to 20 ms of real time and then moves the clock by one second.
    // The 60-second bound ends the loop even if no answer comes.
    while (advanced < 60s && !silent.readable_within(20ms)) {
        served.clock().advance(1s);
        advanced += 1s;
    }
    // Only a lower bound is checked: the clock may already have moved before the server accepted
    // the connection, so more than five steps can pass.
    EXPECT_GE(advanced, 5s) << "answered before the head's five seconds were up";
    EXPECT_EQ(silent.read_to_end(), expected_answer("HTTP/1.1 400 Bad Request", 108, callback_empty_page));
    EXPECT_EQ(answer_status(served.exchange(browser_request(served.callback_target("abc"), served.host()))), 200);
    expect_code(served.result(), "abc");
}

TEST(CallbackServer, CancelDropsTheOpenConnectionUnanswered)
{
    ServedListener served;
    LoopbackClient client(served.port());
    // No line end and no blank line, so the head is incomplete and cannot be answered as a request
    // when the cancel arrives.
    client.send("GET /callback?code=abc");
    served.cancel();
    auto const result = served.result();
    ASSERT_TRUE(std::holds_alternative<WaitEnd>(result));
    EXPECT_EQ(std::get<WaitEnd>(result), WaitEnd::cancelled);
    // As the sign-in does once the wait is over; a connection not yet accepted goes with it.
    served.listener().close();
    // An empty read means the connection was closed without a single byte of an answer.
    EXPECT_EQ(client.read_to_end(), "");
}

TEST(CallbackServer, TheTimeLimitEndsTheWait)
{
    ServedListener served(10s);
    auto advanced = 0s;
    while (advanced < 60s && !served.finished()) {
        served.clock().advance(1s);
        advanced += 1s;
        if (served.finished())
            break;
        // Gives the serving thread real time to notice the moved clock. It may notice late, so the
        // count below is checked only from below.
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(advanced, 10s);
    auto const result = served.result();
    ASSERT_TRUE(std::holds_alternative<WaitEnd>(result));
    EXPECT_EQ(std::get<WaitEnd>(result), WaitEnd::timed_out);
}

TEST(CallbackServer, AnAcceptFailureEndsTheSignIn)
{
    ServedListener served;
    // A listening socket that is shut down refuses every further accept.
    ASSERT_EQ(::shutdown(served.listener().descriptor(), SHUT_RDWR), 0);
    // The socket was shut down rather than closed, so the descriptor stays valid while the serving
    // thread still uses it.
    auto const result = served.result();
    auto const* error = std::get_if<AppError>(&result);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->kind(), AppErrorKind::internal);
    // Only the prefix is fixed; the reason after it is left open and printed if the check fails.
    EXPECT_TRUE(error->text().starts_with("콜백 수신 실패: ")) << error->text();
}

} // namespace
} // namespace brinkel::auth
