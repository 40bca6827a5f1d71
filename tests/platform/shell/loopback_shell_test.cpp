#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "lib/dispatcher.hpp"
#include "platform/shell/loopback_shell.hpp"
#include "platform/shell/request_head.hpp"
#include "support/base64.hpp"
#include "support/growing_pool.hpp"
#include "tests/platform/shell/fake_pages.hpp"

namespace brinkel::platform {
namespace {

using namespace std::chrono_literals;

// The bodies only need the states to be present, never look inside them.
struct FakeStates {
    // The buffer stands in for an AppState through a cast, which holds only as long as no body
    // reads through the pointer. It is aligned for any ordinary type.
    alignas(std::max_align_t) std::byte app_state[16]{};
    // The context points into this object, so the object must stay where it is for as long as the
    // context is used.
    CommandContext context() { return CommandContext{reinterpret_cast<AppState*>(app_state), nullptr, nullptr}; }
};

// The window label goes into the answer, so a test can tell that the label sent with the call
// reached the body.
CommandOutcome app_info_body(CommandCall const& call)
{
    return nlohmann::json{{"name", "Brinkel"}, {"window", call.window_label}}.dump();
}

// With no org in the arguments the TRY line ends the body with an error, and the caller gets an
// err text that names the missing key. Otherwise the answer is an array holding just that org.
CommandOutcome list_projects_body(CommandCall const& call)
{
    auto org = TRY(call.args.required<std::string>("org"));
    return nlohmann::json::array({org}).dump();
}

// Fails on each call, to show how an AppError travels: its err is an object with a code and a
// retryable flag, where a refused or unknown command gives plain text.
CommandOutcome get_account_body(CommandCall const&) { return std::unexpected(AppError::ado_not_found("Repository")); }

// Counts for the whole process and is not set back between tests, so a test compares it with a
// value read beforehand. It is atomic because the test reads it while the body runs on another
// thread.
std::atomic<int> logouts_run{0};

CommandOutcome logout_body(CommandCall const&)
{
    ++logouts_run;
    return std::string("null");
}

// Names are matched with case: list_projects is found here, List_projects is answered as not
// found.
constexpr CommandBinding bindings[] = {
    {"app_info", &app_info_body},
    {"list_projects", &list_projects_body},
    {"get_account", &get_account_body},
    {"logout", &logout_body},
};

// Holds a shell whose loop runs on its own thread for the length of a test, with a real dispatcher
// over the four bodies above. Tests talk to it over HTTP, or through on_loop where something must
// happen on the loop's thread.
class LoopbackShellTest : public ::testing::Test {
protected:
    // Sets the handlers first, then creates the shell, creates main and starts the loop. The
    // handlers reach the shell through this fixture, so the member must be assigned before the
    // loop can call them.
    void SetUp() override
    {
        ShellHandlers handlers;
        handlers.ipc = [this](IpcCall call) { return dispatcher.invoke_handler(std::move(call)); };
        handlers.window_event = [this](WindowEvent const& event) {
            {
                // The lock covers only the push and is released before the shell is called below,
                // so the mutex is not held while hide_window runs.
                std::lock_guard lock(events_mutex);
                window_events.push_back(event);
            }
            // Closing main only hides it, and the window stays in existence; a close of another
            // window goes through. FeedsWindowEventsToTheHandler checks both outcomes.
            if (event.kind == WindowEventKind::close_requested && event.window_label == "main") {
                (void)shell->hide_window("main");
                return CloseAction::keep_open;
            }
            return CloseAction::close;
        };
        // Keeps the thread's id with the launch, so that a test can compare it with loop_thread.
        handlers.second_launch = [this](SecondLaunch const& launch) {
            launches.push_back({launch, std::this_thread::get_id()});
        };
        // Port 0 lets the system pick a free port, so tests running side by side do not collide;
        // the port in use is read back with port().
        auto created = LoopbackShell::create(LoopbackOptions{0, &announced}, std::move(handlers), pages);
        ASSERT_TRUE(created.has_value()) << created.error().text();
        shell = std::move(*created);
        ASSERT_TRUE(shell->create_window("main").has_value());
        runner = std::thread([this] { exit_code = shell->run(); });
        // Waits for a task to come back from the loop, so no test body starts before the loop is
        // running. The id it returns is the reference for later thread checks.
        loop_thread = on_loop([] { return std::this_thread::get_id(); });
    }

    // Runs even when SetUp stopped at a failed assertion, so the shell may be null and the thread
    // may not have been started. Quit comes before the join, or run would not return; the pool is
    // joined last, once the loop can hand it no more work.
    void TearDown() override
    {
        if (shell)
            shell->quit(3);
        if (runner.joinable())
            runner.join();
        pool.join();
    }

    // Runs a task on the loop's thread and blocks until its result is there. The task must return
    // a value, as set_value is given what it returns; that is why the callers return a bool or an
    // id.
    template <class Task>
    std::invoke_result_t<Task> on_loop(Task task)
    {
        std::promise<std::invoke_result_t<Task>> done;
        auto result = done.get_future();
        shell->post([&] { done.set_value(task()); });
        return result.get();
    }

    // Makes a new client, so each use opens its own connection and no request depends on an
    // earlier one. A test that wants several requests on one client keeps it in a variable.
    httplib::Client client() const { return httplib::Client("127.0.0.1", shell->port()); }
    httplib::Headers authorized() const { return {{"Authorization", "Bearer " + shell->token()}}; }

    // Sends a call that passes the token check, so a refusal seen through this helper comes from a
    // later step.
    httplib::Result ipc(std::string const& body)
    {
        return client().Post("/ipc", authorized(), body, "application/json");
    }

    // Members are built in this order and destroyed in reverse: the context points into states,
    // and the dispatcher is given the context and the pool. Moving one of them up would use
    // something not built yet.
    FakeStates states;
    GrowingPool pool{2};
    CommandContext context = states.context();
    Dispatcher dispatcher{bindings, context, pool};
    FakePages pages;
    std::ostringstream announced;
    std::unique_ptr<LoopbackShell> shell;
    std::thread runner;
    std::thread::id loop_thread;
    // Written by the runner thread without a lock, so it may be read only after that thread is
    // joined.
    int exit_code = -1;
    // Guards window_events, which the handler fills while the test's thread reads it.
    std::mutex events_mutex;
    std::vector<WindowEvent> window_events;
    // Has no lock of its own: the handler writes it on the loop, and a test reads it there too,
    // through on_loop.
    std::vector<std::pair<SecondLaunch, std::thread::id>> launches;
};

TEST_F(LoopbackShellTest, AnnouncesItsAddressWithAFreshToken)
{
    std::string expected = "BRINKEL_LOOPBACK_URL=http://127.0.0.1:" + std::to_string(shell->port()) + "/#token=";
    // The line has been written by now, as SetUp waited for the loop that run starts after it
    // begins serving.
    std::string line = announced.str();
    ASSERT_TRUE(line.starts_with(expected)) << line;
    EXPECT_TRUE(std::regex_match(line.substr(expected.size()), std::regex("[A-Za-z0-9_-]{43}\n"))) << line;
    // A token of 32 bytes has 256 bits; at six bits a character that takes 43 characters and no
    // padding, which is the length the pattern above asks for.
    auto token = base64_decode(shell->token(), Base64Alphabet::url_safe, Base64Padding::unpadded);
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(token->size(), 32u);

    // A second shell, created while the first still holds its port, must differ in port as well as
    // in token. It is not run.
    auto other = LoopbackShell::create(LoopbackOptions{}, ShellHandlers{}, pages);
    ASSERT_TRUE(other.has_value());
    EXPECT_NE((*other)->token(), shell->token());
    EXPECT_NE((*other)->port(), shell->port());
}

TEST_F(LoopbackShellTest, RefusesApiRequestsWithoutTheToken)
{
    std::string const token = shell->token();
    // Each row is wrong in one way: no header at all, no token, a wrong one, the scheme in lower
    // case, two spaces, no scheme, another scheme, or a token short of its first character. The
    // comparison is exact, so near matches are refused too.
    std::optional<std::string> const rows[] = {
        std::nullopt, "Bearer", "Bearer ", "Bearer wrong", "bearer " + token, "Bearer  " + token,
        token, "Basic " + token, "Bearer " + token.substr(1),
    };
    // Each header is tried on all three API routes, since a check left out on one of them would
    // not show on the others.
    for (auto const& authorization : rows) {
        SCOPED_TRACE(authorization.value_or("<none>"));
        httplib::Headers headers;
        if (authorization)
            headers.emplace("Authorization", *authorization);
        auto cli = client();
        auto call = cli.Post("/ipc", headers, R"({"cmd":"app_info","args":{},"window":"main"})", "application/json");
        ASSERT_TRUE(call);
        EXPECT_EQ(call->status, 401);
        auto window_event = cli.Post("/window-event", headers, R"({"window":"main","event":"focus"})", "application/json");
        ASSERT_TRUE(window_event);
        EXPECT_EQ(window_event->status, 401);
        auto events = cli.Get("/events?window=main", headers);
        ASSERT_TRUE(events);
        EXPECT_EQ(events->status, 401);
    }
    // The 401 alone does not prove that nothing ran; an empty list shows that no focus event
    // reached the handler.
    std::lock_guard lock(events_mutex);
    EXPECT_TRUE(window_events.empty());
}

// A plain connection, to send what no HTTP client library would.
class RawConnection {
public:
    // Connects to the loopback address with port and address in network byte order. A failed
    // connect only leaves connected_ false, so the test must check it before sending. The timeouts
    // bound both directions at five seconds, so a silent server fails the test instead of hanging
    // it.
    explicit RawConnection(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval const wait{5, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    }
    ~RawConnection() { ::close(socket_); }
    // The destructor closes the descriptor, so a copy would close it twice.
    RawConnection(RawConnection const&) = delete;
    RawConnection& operator=(RawConnection const&) = delete;

    bool connected() const { return connected_; }
    // Sends the whole text, however little the socket takes at once: if 3 of 10 bytes go, the next
    // round sends the other 7. An error or a five-second stall gives false, after which part of
    // the data may have gone out.
    bool send_all(std::string_view data)
    {
        while (!data.empty()) {
            // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise
            // SIGPIPE and end the test process; several tests here do just that.
            auto const sent = ::send(socket_, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }
    // What arrives until the peer closes or nothing comes for five seconds.
    std::string receive_some()
    {
        char buffer[4096];
        // One read gives at most 4096 bytes, enough for the status lines checked here. A closed
        // connection, an error and a timeout all come back as the same empty string.
        auto const got = ::recv(socket_, buffer, sizeof buffer, 0);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }

private:
    int socket_;
    bool connected_ = false;
};

TEST_F(LoopbackShellTest, ABodyWithoutTheTokenIsNeverRead)
{
    // Two ways to announce a body, chunked and by length; the length is one gigabyte. Only the
    // head is sent before the answer is read, so a server that first waited for the body would not
    // give its 401 in time.
    for (std::string const framing : {"Transfer-Encoding: chunked\r\n", "Content-Length: 1073741824\r\n"}) {
        SCOPED_TRACE(framing);
        RawConnection connection(shell->port());
        ASSERT_TRUE(connection.connected());
        std::string const host = "127.0.0.1:" + std::to_string(shell->port());
        ASSERT_TRUE(connection.send_all("POST /ipc HTTP/1.1\r\nHost: " + host + "\r\n" + framing + "\r\n"));
        EXPECT_TRUE(connection.receive_some().starts_with("HTTP/1.1 401"));
        // The server has closed the connection: a gigabyte cannot be pushed into it.
        std::string const chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
        // A chunk carries 0x10000 = 65,536 bytes, and 16,384 of them make one gigabyte. The first
        // sends may still succeed, as the system buffers them, so the test asks only that one of
        // them fails before the end.
        bool refused = false;
        for (int i = 0; i < 16384 && !refused; ++i)
            refused = !connection.send_all(chunk);
        EXPECT_TRUE(refused);
    }
    // Calls with the token are answered as before.
    auto const call = ipc(R"({"cmd":"app_info","args":{},"window":"main"})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->status, 200);
}

// Gives the resident memory of this process, the second number in statm, which counts pages: 2,500
// pages of 4,096 bytes are 10,240,000 bytes. If the file can't be read the result is 0.
std::size_t resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Holds 40 connections open with heads that never end and checks two things: another call is still
// answered quickly, and the server drops each slow connection by itself.
TEST_F(LoopbackShellTest, ClientsThatSendTheirHeadSlowlyNeitherLockCallsOutNorStay)
{
    // The blank line that ends a head is left out, so it stays incomplete even when all of it is
    // sent. With a five-digit port it has 43 bytes, enough for about 43 seconds at one byte a
    // second.
    std::string const head = "POST /ipc HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(shell->port()) + "\r\n";
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(shell->port()));
        ASSERT_TRUE(slow.back()->connected());
    }
    auto const started = std::chrono::steady_clock::now();
    std::atomic<bool> sending{true};
    // One byte a second on every connection, as long as the server takes them.
    std::thread trickle([&] {
        for (std::size_t at = 0; sending && at < head.size(); ++at) {
            for (auto& connection : slow)
                (void)connection->send_all(head.substr(at, 1));
            // The second is slept in ten steps of 100 ms, so the thread notices within one step
            // that sending has been turned off.
            for (int tick = 0; sending && tick < 10; ++tick)
                std::this_thread::sleep_for(100ms);
        }
    });
    // By now each connection has sent about two bytes, so the server has all forty slow heads on
    // its hands when the real call comes.
    std::this_thread::sleep_for(1500ms);

    auto const asked = std::chrono::steady_clock::now();
    auto const call = ipc(R"({"cmd":"app_info","args":{},"window":"main"})");
    auto const answered_in = std::chrono::steady_clock::now() - asked;
    ASSERT_TRUE(call);
    EXPECT_EQ(call->status, 200);
    EXPECT_LT(answered_in, 2s);

    // The server gives up on each of them a few seconds after it connected.
    for (auto& connection : slow) {
        // A drop may come with a 408 or with no words at all. A read that timed out is empty as
        // well, so this check alone can't tell a closed connection from one left open.
        std::string answer = connection->receive_some();
        EXPECT_TRUE(answer.empty() || answer.starts_with("HTTP/1.1 408")) << answer;
    }
    // This limit catches connections left open: each would hold the read above for up to five
    // seconds, and two of them would already pass nine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 9s);
    // Cleared before the join; otherwise the thread would go on until the whole head was sent.
    sending = false;
    trickle.join();
}

TEST_F(LoopbackShellTest, AnOverlongRequestLineOrHeadIsRefusedUnread)
{
    std::string const host = "Host: 127.0.0.1:" + std::to_string(shell->port()) + "\r\n";
    struct Row {
        std::string request;
        std::string_view status;
    };
    // The second row has no line end, so the 414 must come from the length alone, without waiting
    // for the rest. The third has a short request line and 40,000 bytes in one header, which makes
    // it a 431.
    Row const rows[] = {
        {"GET /" + std::string(20'000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 414"},
        {"GET /" + std::string(20'000, 'a'), "HTTP/1.1 414"},
        {"GET / HTTP/1.1\r\n" + host + "X-Filler: " + std::string(40'000, 'b') + "\r\n\r\n", "HTTP/1.1 431"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.status);
        RawConnection connection(shell->port());
        ASSERT_TRUE(connection.connected());
        ASSERT_TRUE(connection.send_all(row.request));
        EXPECT_TRUE(connection.receive_some().starts_with(row.status));
    }

    // A line of hundreds of megabytes is read away, not kept.
    auto const before = resident_bytes();
    RawConnection flood(shell->port());
    ASSERT_TRUE(flood.connected());
    std::string const block(1 << 20, 'c');
    ASSERT_TRUE(flood.send_all("GET /"));
    // Up to 256 blocks of 1 MiB go out, and the loop ends early if the server closes the
    // connection. Either way memory may grow by less than 32 MiB, an eighth of what is offered.
    for (int i = 0; i < 256 && flood.send_all(block); ++i) { }
    EXPECT_LT(resident_bytes(), before + (32u << 20));

    auto const call = ipc(R"({"cmd":"app_info","args":{},"window":"main"})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->status, 200);
}

// Tests both limits at their exact value and one byte past it, so a comparison off by one shows at
// once.
TEST(RequestHead, IsJudgedAtItsBounds)
{
    // The text GET / takes 5 bytes, so the line is exactly max_request_line_bytes long. It is
    // still allowed; one more letter is too much, whether or not the line has ended.
    std::string const line_at_bound = "GET /" + std::string(max_request_line_bytes - 5, 'a');
    struct Row {
        std::string received;
        RequestHeadState state;
    };
    // The fixed text of the last two rows takes 23 bytes: 16 for the request line with its end, 3
    // for the header name and 4 for the line ends. Filler of the limit less 23 therefore meets the
    // limit exactly, and less 22 goes one over.
    Row const rows[] = {
        {"", RequestHeadState::incomplete},
        {"GET / HTTP/1.1\r\nHost: x\r\n", RequestHeadState::incomplete},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", RequestHeadState::complete},
        {"GET / HTTP/1.1\r\n\r\nbody", RequestHeadState::complete},
        {line_at_bound, RequestHeadState::incomplete},
        {line_at_bound + "\r\n\r\n", RequestHeadState::complete},
        {line_at_bound + "a", RequestHeadState::line_too_long},
        {line_at_bound + "a\r\n\r\n", RequestHeadState::line_too_long},
        {"GET / HTTP/1.1\r\n" + std::string(max_request_head_bytes, 'h'), RequestHeadState::head_too_large},
        {"GET / HTTP/1.1\r\nX: " + std::string(max_request_head_bytes - 23, 'h') + "\r\n\r\n", RequestHeadState::complete},
        {"GET / HTTP/1.1\r\nX: " + std::string(max_request_head_bytes - 22, 'h') + "\r\n\r\n", RequestHeadState::head_too_large},
    };
    for (auto const& row : rows) {
        // Some rows hold thousands of filler bytes, so only the first 40 characters go into the
        // failure message.
        SCOPED_TRACE(row.received.substr(0, 40));
        EXPECT_EQ(judge_request_head(row.received), row.state);
    }
}

TEST(RequestHead, GivesTheBodyOnlyWhenItHasAllCome)
{
    std::string const head = "POST /ipc HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    struct Row {
        std::string received;
        std::optional<std::string> body;
    };
    // A body is given only when its length is stated once, in digits alone, and matches what came;
    // space around the number and the case of the name don't matter. Length 5 with the four bytes
    // of body is the one row that waits, for 5 - 4 = 1 byte. Length 3 gives nothing, as a byte is
    // left over. A length stated twice is refused even when both agree.
    Row const rows[] = {
        {head + "Content-Length: 4\r\n\r\nbody", "body"},
        {head + "content-length:4 \r\n\r\nbody", "body"},
        {head + "Content-Length: 0\r\n\r\n", ""},
        {head + "Content-Length: 5\r\n\r\nbody", std::nullopt},
        {head + "Content-Length: 3\r\n\r\nbody", std::nullopt},
        {head + "\r\nbody", std::nullopt},
        {head + "Content-Length: 4\r\n", std::nullopt},
        {head + "Content-Length: 4\r\nContent-Length: 4\r\n\r\nbody", std::nullopt},
        {head + "Content-Length: +4\r\n\r\nbody", std::nullopt},
        {head + "Content-Length: 4x\r\n\r\nbody", std::nullopt},
        {head + "Content-Length:\r\n\r\n", std::nullopt},
        {head + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\nbody", std::nullopt},
        {head + "Folded\r\nContent-Length: 4\r\n\r\nbody", std::nullopt},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.received);
        auto const body = whole_body(row.received);
        // Nothing more is awaited of a body that has all come or cannot be judged.
        EXPECT_EQ(small_body_still_to_come(row.received), row.received.ends_with("Content-Length: 5\r\n\r\nbody") ? 1u : 0u);
        // Tells no body from an empty one: Content-Length: 0 gives an empty string, a head without
        // a length gives no value. It must hold before the body is read through the pointer syntax
        // below.
        ASSERT_EQ(body.has_value(), row.body.has_value());
        if (body) {
            EXPECT_EQ(*body, *row.body);
        }
    }
}

TEST(RequestHead, AwaitsOnlyTheRestOfASmallBody)
{
    std::string const head = "POST /ipc HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    std::string const largest = std::to_string(small_body_bytes);
    std::string const larger = std::to_string(small_body_bytes + 1);
    struct Row {
        std::string received;
        std::size_t to_come;
    };
    // What is awaited is the stated length less what has come: 10 - 6 = 4 after {"cmd". When more
    // than the length has come the answer is 0 and not a wrapped difference. A body of
    // small_body_bytes is still waited for, one byte more is not, and without a full head or a
    // length there is nothing to wait for.
    Row const rows[] = {
        {head + "Content-Length: 10\r\n\r\n", 10},
        {head + "Content-Length: 10\r\n\r\n{\"cmd\"", 4},
        {head + "Content-Length: 10\r\n\r\n{\"cmd\":\"a\"}", 0},
        {head + "Content-Length: 10\r\n\r\n{\"cmd\":\"a\"}POST", 0},
        {head + "Content-Length: " + largest + "\r\n\r\n", small_body_bytes},
        {head + "Content-Length: " + larger + "\r\n\r\n", 0},
        {head + "Content-Length: 10\r\n", 0},
        {head + "Transfer-Encoding: chunked\r\n\r\n", 0},
        {head + "\r\n", 0},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.received);
        EXPECT_EQ(small_body_still_to_come(row.received), row.to_come);
    }
}

TEST_F(LoopbackShellTest, RefusesForeignHostsAndOrigins)
{
    std::string const port = std::to_string(shell->port());
    struct Row {
        std::string host;
        std::optional<std::string> origin;
        int status;
    };
    Row const rows[] = {
        {"127.0.0.1:" + port, std::nullopt, 200},
        {"localhost:" + port, std::nullopt, 200},
        {"127.0.0.1:" + port, "http://127.0.0.1:" + port, 200},
        {"localhost:" + port, "http://localhost:" + port, 200},
        {"evil.example:" + port, std::nullopt, 403},
        {"127.0.0.1", std::nullopt, 403},
        {"127.0.0.1:1", std::nullopt, 403},
        {"LOCALHOST:" + port, std::nullopt, 403},
        {"127.0.0.1:" + port, "http://evil.example", 403},
        {"127.0.0.1:" + port, "null", 403},
        {"127.0.0.1:" + port, "http://localhost:" + port, 403},
        {"127.0.0.1:" + port, "https://127.0.0.1:" + port, 403},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.host << " / " << row.origin.value_or("<none>"));
        auto headers = authorized();
        headers.emplace("Host", row.host);
        if (row.origin)
            headers.emplace("Origin", *row.origin);
        auto cli = client();
        auto call = cli.Post("/ipc", headers, R"({"cmd":"app_info","args":{},"window":"main"})", "application/json");
        ASSERT_TRUE(call);
        EXPECT_EQ(call->status, row.status);
        // Pages are held to the same rule as calls, though they need no token.
        auto page = cli.Get("/", headers);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, row.status);
    }
}

// Follows calls through both gates: built-in keys are checked against the window's grants,
// application commands go to the dispatcher. A refusal or an unknown command is still a 200, with
// its text under err, since the request itself was sound.
TEST_F(LoopbackShellTest, AnswersCallsThroughTheAclAndTheDispatcher)
{
    // The popover must exist before the rows name it; a window is created on the loop here because
    // the loop is already running.
    ASSERT_TRUE(on_loop([&] { return shell->create_window("tray-popover").has_value(); }));
    struct Row {
        char const* body;
        nlohmann::json answer;
    };
    // Settings is no window of this shell, yet its app_info is answered, as the grants apply to
    // built-ins only; its plugin:event|listen is refused. In the expected JSON, {"contoso"} is an
    // array of one, while a list of name and value pairs is an object.
    Row const rows[] = {
        {R"({"cmd":"app_info","args":{},"window":"tray-popover"})",
         {{"ok", {{"name", "Brinkel"}, {"window", "tray-popover"}}}}},
        {R"({"cmd":"app_info","window":"settings"})", {{"ok", {{"name", "Brinkel"}, {"window", "settings"}}}}},
        {R"({"cmd":"list_projects","args":{"org":"contoso"},"window":"main"})", {{"ok", {"contoso"}}}},
        {R"({"cmd":"list_projects","args":{},"window":"main"})",
         {{"err", "invalid args `org` for command `list_projects`: command list_projects missing required key org"}}},
        {R"({"cmd":"List_projects","args":{},"window":"main"})", {{"err", "Command List_projects not found"}}},
        {R"({"cmd":"plugin:window|hide","args":{},"window":"tray-popover"})",
         {{"err", "Command plugin:window|hide not allowed by ACL"}}},
        {R"({"cmd":"plugin:notification|notify","args":{},"window":"tray-popover"})",
         {{"err", "Command plugin:notification|notify not allowed by ACL"}}},
        {R"({"cmd":"plugin:clipboard-manager|write_text","args":{},"window":"main"})",
         {{"err", "Command plugin:clipboard-manager|write_text not allowed by ACL"}}},
        {R"({"cmd":"plugin:event|listen","args":{},"window":"settings"})",
         {{"err", "Command plugin:event|listen not allowed by ACL"}}},
        {R"({"cmd":"plugin:event|listen","args":{},"window":"tray-popover"})", {{"ok", nullptr}}},
        {R"({"cmd":"plugin:window|show","args":{},"window":"tray-popover"})",
         {{"err", "Command plugin:window|show not allowed by ACL"}}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.body);
        auto answer = ipc(row.body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        // Both sides are compared as parsed JSON, so the order of keys and the spacing don't
        // matter.
        EXPECT_EQ(nlohmann::json::parse(answer->body), row.answer);
    }
    // The popover was created hidden and its plugin:window|show refused, so it must still be
    // hidden: the refusal came before any effect.
    EXPECT_FALSE(shell->window_visible("tray-popover"));

    auto failed = ipc(R"({"cmd":"get_account","args":{},"window":"main"})");
    ASSERT_TRUE(failed);
    // An AppError comes as an object with fields, so the page can act on the code instead of
    // reading a text.
    auto error = nlohmann::json::parse(failed->body).at("err");
    EXPECT_EQ(error.at("code"), "ADO_NOT_FOUND");
    EXPECT_EQ(error.at("retryable"), false);
}

TEST_F(LoopbackShellTest, MainWindowBuiltInsActOnTheWindow)
{
    // Main starts visible, so hide comes first: each of the two calls then has to change the state
    // for its check to hold. The state is read right after the answer, so the change must be made
    // before the answer is sent.
    auto hidden = ipc(R"({"cmd":"plugin:window|hide","args":{},"window":"main"})");
    ASSERT_TRUE(hidden);
    EXPECT_EQ(nlohmann::json::parse(hidden->body), nlohmann::json({{"ok", nullptr}}));
    EXPECT_FALSE(shell->window_visible("main"));
    auto shown = ipc(R"({"cmd":"plugin:window|show","args":{},"window":"main"})");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shell->window_visible("main"));
}

TEST_F(LoopbackShellTest, RefusesMalformedCalls)
{
    // The call without a window is refused here although read_ipc_message accepts one, so the
    // route itself asks for the label. The last row is valid JSON, with 200 arrays inside each
    // other, and is refused for its depth alone.
    std::string const rows[] = {
        "", "{", R"({"args":{},"window":"main"})", R"({"cmd":"app_info","args":{}})",
        R"({"cmd":"app_info","args":"x","window":"main"})",
        R"({"cmd":"app_info","window":"main","args":{"deep":)" + std::string(200, '[') + std::string(200, ']') + "}}",
    };
    for (auto const& body : rows) {
        SCOPED_TRACE(body.substr(0, 60));
        auto answer = ipc(body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400);
    }
}

// A body must hold one message and nothing after it but white space. The rows put a harmless call
// next to one with a visible effect, in both orders, so it would show if the first or the second
// had been run.
TEST_F(LoopbackShellTest, RefusesACallWithAnythingAfterItsMessage)
{
    using namespace std::string_literals;
    std::string const info = R"({"cmd":"app_info","args":{},"window":"main"})";
    std::string const hide = R"({"cmd":"plugin:window|hide","args":{},"window":"main"})";
    std::string const logout = R"({"cmd":"logout","args":{},"window":"main"})";
    // Brackets, comments, a zero byte and a form feed all count as something after the message;
    // JSON allows only space, tab, line feed and carriage return as white space.
    std::string const rows[] = {
        info + "trailing", info + '\0', info + "\0" + logout, info + logout, logout + info, hide + info,
        info + hide,       info + " //", info + "]",          logout + "\f",
    };
    // Main is made visible first, so that a hide which slipped through would change what is
    // checked after the loop.
    ASSERT_TRUE(ipc(R"({"cmd":"plugin:window|show","args":{},"window":"main"})"));
    ASSERT_TRUE(shell->window_visible("main"));
    int const logouts_before = logouts_run;
    for (auto const& body : rows) {
        SCOPED_TRACE(body);
        auto answer = ipc(body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400);
        EXPECT_EQ(answer->body, "message is not JSON");
    }
    // Neither message of any of them ran.
    EXPECT_EQ(logouts_run, logouts_before);
    EXPECT_TRUE(shell->window_visible("main"));

    // The same calls alone are taken, so the checks above could have seen them run.
    auto alone = ipc(logout + " \r\n");
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->status, 200);
    EXPECT_EQ(logouts_run, logouts_before + 1);

    // The same rule on the other route: blur followed by close is refused as a whole, so not even
    // the blur reaches the handler.
    auto window_event = client().Post("/window-event", authorized(),
                                      R"({"window":"main","event":"blur"}{"window":"main","event":"close"})",
                                      "application/json");
    ASSERT_TRUE(window_event);
    EXPECT_EQ(window_event->status, 400);
    std::lock_guard lock(events_mutex);
    EXPECT_EQ(window_events.size(), 0u);
}

TEST_F(LoopbackShellTest, ServesPagesWithTheirPolicy)
{
    // The port is known only once the shell is up, so the policy is put together here; the rows
    // keep pointers into this string, which must outlive them.
    std::string const policy = "default-src 'self'; connect-src 'self' http://127.0.0.1:" + std::to_string(shell->port());
    struct Row {
        char const* target;
        char const* content_type;
        char const* policy;
    };
    // An unknown path such as /settings gets the page shell and its policy, so the application can
    // route it itself. The script has no policy, and a header that is missing reads as an empty
    // string.
    Row const rows[] = {
        {"/", "text/html; charset=utf-8", policy.c_str()},
        {"/index.html?view=tray", "text/html; charset=utf-8", policy.c_str()},
        {"/settings", "text/html; charset=utf-8", policy.c_str()},
        {"/assets/app.js", "text/javascript", ""},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.target);
        auto answer = client().Get(row.target);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), row.content_type);
        EXPECT_EQ(answer->get_header_value("Content-Security-Policy"), row.policy);
    }
}

// The library compresses whatever a client accepts unless told otherwise; the loopback sends
// stored assets as they are and compresses nothing at request time.
TEST_F(LoopbackShellTest, SendsTheStoredFormToBrotliClientsAndCompressesNothingItself)
{
    std::string const every_coding = "gzip, deflate, br";
    struct Row {
        char const* target;
        std::string accept_encoding;
        char const* content_encoding;
        std::string body;
    };
    Row const rows[] = {
        {"/assets/app.js", every_coding, "br", std::string(FakePages::stored_script)},
        {"/assets/app.js", "br;q=0, gzip", "", "console.log(1)"},
        {"/assets/app.js", "", "", "console.log(1)"},
        // A page without a stored form stays as it is, policy and all.
        {"/", every_coding, "", "<!doctype html><div id=\"root\"></div>"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.target + (" with " + row.accept_encoding));
        auto cli = client();
        // Left on, the client would try to decode the body; the test wants the bytes as they were
        // sent.
        cli.set_decompress(false);
        httplib::Headers headers;
        if (!row.accept_encoding.empty())
            headers.emplace("Accept-Encoding", row.accept_encoding);
        auto answer = cli.Get(row.target, headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Encoding"), row.content_encoding);
        // A missing header and an empty one both read as an empty string, so the count is checked
        // too: one header for the stored form, none otherwise.
        EXPECT_EQ(answer->get_header_value_count("Content-Encoding"), *row.content_encoding != '\0' ? 1u : 0u);
        // Expected on each row, the unencoded ones too, since a cache must know that the same
        // address can give another body to another client.
        EXPECT_EQ(answer->get_header_value("Vary"), "Accept-Encoding");
        EXPECT_EQ(answer->get_header_value("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(answer->body, row.body);
    }
    auto page = client().Get("/", {{"Accept-Encoding", every_coding}});
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->get_header_value("Content-Security-Policy").empty());

    // Calls, refusals and the event stream: never compressed, whatever the client takes.
    httplib::Headers api = authorized();
    api.emplace("Accept-Encoding", every_coding);
    auto cli = client();
    cli.set_decompress(false);
    auto called = cli.Post("/ipc", api, R"({"cmd":"list_projects","args":{"org":"contoso"},"window":"main"})",
                           "application/json");
    ASSERT_TRUE(called);
    EXPECT_EQ(called->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(called->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(called->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(nlohmann::json::parse(called->body), nlohmann::json({{"ok", {"contoso"}}}));
    auto refused = cli.Post("/ipc", api, "{", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(refused->get_header_value("Content-Encoding"), "");
    EXPECT_FALSE(refused->body.empty());
    auto foreign = cli.Get("/", {{"Accept-Encoding", every_coding}, {"Origin", "http://evil.example"}});
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 403);
    EXPECT_EQ(foreign->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(foreign->body, "forbidden");

    // Starts with a text no server sends, so a request that gets no answer fails the check below
    // instead of passing as unencoded.
    std::string stream_encoding = "(no answer)";
    (void)cli.Get("/events?window=main", api,
                  [&](httplib::Response const& response) {
                      stream_encoding = response.get_header_value("Content-Encoding");
                      // Returning false ends the request once the headers are in; the event stream
                      // would otherwise stay open and hold the test.
                      return false;
                  },
                  [](char const*, std::size_t) { return false; });
    EXPECT_EQ(stream_encoding, "");
}

TEST_F(LoopbackShellTest, StreamsEmittedEventsToEveryWindow)
{
    // Shared between one reading thread and the test's thread. The mutex guards both the text and
    // the flag, and changed is notified after either is touched.
    struct Reader {
        std::mutex mutex;
        std::condition_variable changed;
        std::string received;
        bool finished = false;
    };
    std::string const frame = "event: builds-changed\ndata: {\"count\":2}\n\n";
    auto read_stream = [&](std::string window, Reader& reader) {
        // The label is copied, as the parameter is gone once this function returns; the reader is
        // used by reference and must outlive the thread.
        return std::thread([&, window] {
            auto cli = client();
            cli.Get("/events?window=" + window, authorized(), [&](char const* data, std::size_t length) {
                std::lock_guard lock(reader.mutex);
                reader.received.append(data, length);
                reader.changed.notify_all();
                // The receiver goes on while this is true, so it ends its own stream once the
                // whole frame is in. The text is collected first because a frame may come in
                // several pieces.
                return reader.received.find(frame) == std::string::npos;
            });
            std::lock_guard lock(reader.mutex);
            // Set however the request ended, so a failed connection wakes the waiting test at once
            // instead of costing it the full 30 seconds.
            reader.finished = true;
            reader.changed.notify_all();
        });
    };
    auto wait_for = [](Reader& reader, auto done) {
        std::unique_lock lock(reader.mutex);
        return reader.changed.wait_for(lock, 30s, [&] { return done(reader); });
    };
    Reader main_reader;
    Reader tray_reader;
    auto main_thread = read_stream("main", main_reader);
    auto tray_thread = read_stream("tray-popover", tray_reader);
    // Both streams must be connected before the event is emitted, as a reader that came later
    // could miss it. The server's opening comment line is the sign of that.
    for (Reader* reader : {&main_reader, &tray_reader})
        ASSERT_TRUE(wait_for(*reader, [](Reader& r) { return r.received.find(": connected\n\n") != std::string::npos || r.finished; }));

    shell->emit("builds-changed", R"({"count":2})");

    for (Reader* reader : {&main_reader, &tray_reader}) {
        // A reader finishes on a failure as well, so the frame is looked for separately below.
        EXPECT_TRUE(wait_for(*reader, [](Reader& r) { return r.finished; }));
        EXPECT_NE(reader->received.find(frame), std::string::npos) << reader->received;
    }
    main_thread.join();
    tray_thread.join();
}

TEST_F(LoopbackShellTest, FeedsWindowEventsToTheHandler)
{
    ASSERT_TRUE(on_loop([&] { return shell->create_window("tray-popover").has_value(); }));
    struct Row {
        char const* body;
        int status;
    };
    // Only the four rows answered with 204 may reach the handler. An unknown event, a missing
    // event and a missing window are refused before it.
    Row const rows[] = {
        {R"({"window":"tray-popover","event":"focus"})", 204},
        {R"({"window":"main","event":"blur"})", 204},
        {R"({"window":"main","event":"close"})", 204},
        {R"({"window":"tray-popover","event":"close"})", 204},
        {R"({"window":"main","event":"minimize"})", 400},
        {R"({"window":"main"})", 400},
        {R"({"event":"focus"})", 400},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.body);
        auto answer = client().Post("/window-event", authorized(), row.body, "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, row.status);
    }
    std::lock_guard lock(events_mutex);
    // The list is read straight after the last answer, so the handler must have run by the time
    // the 204 is sent.
    ASSERT_EQ(window_events.size(), 4u);
    EXPECT_EQ(window_events[0].window_label, "tray-popover");
    EXPECT_EQ(window_events[0].kind, WindowEventKind::focus);
    EXPECT_EQ(window_events[1].kind, WindowEventKind::blur);
    EXPECT_EQ(window_events[2].kind, WindowEventKind::close_requested);
    // The handler kept main and hid it; the popover, left to close, is gone.
    EXPECT_TRUE(shell->window_exists("main"));
    EXPECT_FALSE(shell->window_visible("main"));
    EXPECT_FALSE(shell->window_exists("tray-popover"));
}

TEST_F(LoopbackShellTest, HandsSecondLaunchesToTheLoopThread)
{
    shell->deliver_second_launch(SecondLaunch{"/home/a", {"brinkel", "--x"}});
    // This task is posted after the launch was handed over, so it runs behind it on the loop and
    // sees the finished list. Reading there also keeps the list on one thread.
    auto delivered = on_loop([&] { return launches; });
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].first.working_directory, "/home/a");
    EXPECT_EQ(delivered[0].first.arguments, (std::vector<std::string>{"brinkel", "--x"}));
    EXPECT_EQ(delivered[0].second, loop_thread);
}

TEST_F(LoopbackShellTest, RunAnswersTheExitCodeOfQuit)
{
    shell->quit(7);
    // After the join exit_code can be read, and TearDown finds no thread left to join. With the
    // shell reset below, it has nothing to quit either.
    runner.join();
    EXPECT_EQ(exit_code, 7);
    shell.reset();
}

// A shell serving before its loop runs, as the program starts it, with handlers that note
// where the loop's calls ran.
class LoopbackShellServing : public ::testing::Test {
protected:
    // Brings a shell up to the point where it serves but its loop does not run. A test that brings
    // no ipc handler gets one that notes its thread, counts the call and answers. A failed
    // assertion here only leaves this method, which is why the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void serve(ShellHandlers handlers)
    {
        if (!handlers.ipc)
            handlers.ipc = [this](IpcCall call) {
                handled_on = std::this_thread::get_id();
                ++handled;
                // The reply is JSON text, quotes included, and is put under ok as it is:
                // {"ok":"answered"}.
                call.responder(IpcReply{true, R"("answered")"});
                return true;
            };
        auto created = LoopbackShell::create(LoopbackOptions{0, &announced}, std::move(handlers), pages);
        ASSERT_TRUE(created.has_value()) << created.error().text();
        shell = std::move(*created);
        ASSERT_TRUE(shell->create_window("main").has_value());
        // Opens the port and writes the address without run having been called; main is created
        // just before, on the test's thread, as no loop is running yet.
        shell->start_serving();
        EXPECT_TRUE(announced.str().starts_with("BRINKEL_LOOPBACK_URL=")) << announced.str();
    }

    // Sends from a thread of its own, because the call may not be answered until the test has
    // started the loop, and the test must stay free to do so.
    std::future<httplib::Result> post(std::string body)
    {
        return std::async(std::launch::async, [this, body = std::move(body)] {
            httplib::Client client("127.0.0.1", shell->port());
            return client.Post("/ipc", {{"Authorization", "Bearer " + shell->token()}}, body, "application/json");
        });
    }

    void run_loop()
    {
        runner = std::thread([this] {
            // Written without a lock, like handled_on, so both are compared only after the runner
            // is joined.
            loop_thread = std::this_thread::get_id();
            (void)shell->run();
        });
    }

    void TearDown() override
    {
        if (shell)
            shell->quit(0);
        if (runner.joinable())
            runner.join();
    }

    FakePages pages;
    std::ostringstream announced;
    std::unique_ptr<LoopbackShell> shell;
    std::thread runner;
    std::thread::id loop_thread;
    std::atomic<int> handled{0};
    std::thread::id handled_on;
};

// The program starts serving before its back end is made: a call taken then waits for the
// loop, and no handler runs before it.
TEST_F(LoopbackShellServing, ACallTakenBeforeTheLoopRunsIsAnsweredOnTheLoopOnceItRuns)
{
    ASSERT_NO_FATAL_FAILURE(serve(ShellHandlers{}));
    auto call = post(R"({"cmd":"app_info","args":{},"window":"main"})");
    // The call is still open after 300 ms, and the count below shows that it is waiting and has
    // not been handled with its answer held back.
    EXPECT_EQ(call.wait_for(300ms), std::future_status::timeout);
    EXPECT_EQ(handled.load(), 0);

    run_loop();
    auto const answer = call.get();
    // The answer is already in, so ending the loop here can't cut it off; the join then makes the
    // two thread ids readable.
    shell->quit(0);
    runner.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"({"ok":"answered"})");
    EXPECT_EQ(handled.load(), 1);
    EXPECT_EQ(handled_on, loop_thread);
    // Announced once, though `run` starts serving too.
    EXPECT_EQ(announced.str().find("BRINKEL_LOOPBACK_URL=", 1), std::string::npos);
}

// What needs neither the loop nor the back end is answered by the thread that took it, while
// the loop does not run yet; every other call, built-ins first, still waits for the loop.
TEST_F(LoopbackShellServing, ACallAnsweredAtOnceNeedsNoLoopAndTheOthersStillWaitForIt)
{
    // The at-once handler runs on the threads that take the requests, and three calls are sent at
    // once, so the list needs its own lock.
    std::mutex asked_mutex;
    std::vector<std::string> asked_at_once;
    ShellHandlers handlers;
    // The call comes by reference, since it may still be needed: on false it goes on to the loop
    // whole, with its responder. On true it has been answered here and must not be answered again.
    handlers.ipc_at_once = [&](IpcCall& call) {
        {
            std::lock_guard lock(asked_mutex);
            asked_at_once.push_back(call.command);
        }
        if (call.command != "app_info")
            return false;
        call.responder(IpcReply{true, R"("at once")"});
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(serve(std::move(handlers)));

    auto waiting = post(R"({"cmd":"list_projects","args":{"org":"o"},"window":"main"})");
    auto builtin = post(R"({"cmd":"plugin:event|listen","args":{},"window":"main"})");
    auto at_once = post(R"({"cmd":"app_info","args":{},"window":"main"})");
    ASSERT_EQ(at_once.wait_for(10s), std::future_status::ready);
    auto const answered = at_once.get();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    EXPECT_EQ(answered->body, R"({"ok":"at once"})");
    // Both others were sent before the answered one and are still open, so they are held back by
    // the missing loop and not by their turn.
    EXPECT_EQ(waiting.wait_for(300ms), std::future_status::timeout);
    EXPECT_EQ(builtin.wait_for(0ms), std::future_status::timeout);
    EXPECT_EQ(handled.load(), 0);

    run_loop();
    auto const later = waiting.get();
    auto const listened = builtin.get();
    shell->quit(0);
    runner.join();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->body, R"({"ok":"answered"})");
    ASSERT_TRUE(listened);
    EXPECT_EQ(listened->body, R"({"ok":null})");
    // Only list_projects reached the ipc handler; the shell answered the built-in itself, with
    // null.
    EXPECT_EQ(handled.load(), 1);
    EXPECT_EQ(handled_on, loop_thread);
    std::lock_guard lock(asked_mutex);
    // The three requests come in on their own threads in no fixed order, so the names are sorted
    // first. The built-in is not among them: it is never offered to the at-once handler.
    std::sort(asked_at_once.begin(), asked_at_once.end());
    EXPECT_EQ(asked_at_once, (std::vector<std::string>{"app_info", "list_projects"}));
}

// A call that ends the loop, as quit_app does, answers after the loop has ended: the shell
// sends that answer whole before it closes its connections.
TEST_F(LoopbackShellServing, ACallThatEndsTheLoopHasItsAnswerSentWhole)
{
    std::thread answering;
    ShellHandlers handlers;
    handlers.ipc = [&](IpcCall call) {
        // Quits from inside the handler, on the loop itself, while the caller still waits. The
        // responder moves to another thread and is used 200 ms later, so the answer comes when the
        // loop has been told to end.
        shell->quit(0);
        answering = std::thread([responder = std::move(call.responder)] {
            std::this_thread::sleep_for(200ms);
            responder(IpcReply{true, "null"});
        });
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(serve(std::move(handlers)));
    run_loop();
    auto const answer = post(R"({"cmd":"quit_app","args":{},"window":"main"})").get();
    // The runner is joined first: the loop's thread is the one that assigns answering, so only
    // after this join may the test touch it.
    runner.join();
    answering.join();
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"({"ok":null})");
}

// No loop runs here, and the windows are still created and asked about directly. A known window
// can't be shown before it is created, and settings can't be created at all.
TEST(LoopbackShellWindows, KnowsOnlyItsTwoWindows)
{
    FakePages pages;
    auto shell = LoopbackShell::create(LoopbackOptions{}, ShellHandlers{}, pages);
    ASSERT_TRUE(shell.has_value());
    EXPECT_FALSE((*shell)->show_window("tray-popover").has_value());
    EXPECT_FALSE((*shell)->create_window("settings").has_value());
    ASSERT_TRUE((*shell)->create_window("tray-popover").has_value());
    // Built hidden, as the tray shows it only when asked.
    EXPECT_FALSE((*shell)->window_visible("tray-popover"));
    ASSERT_TRUE((*shell)->create_window("main").has_value());
    EXPECT_TRUE((*shell)->window_visible("main"));
}

} // namespace
} // namespace brinkel::platform
