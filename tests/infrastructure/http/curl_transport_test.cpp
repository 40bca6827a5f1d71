/*
 * Runs the curl transport against real sockets on the loopback interface. An httplib server on its
 * own thread plays the well-behaved service and records what reached its echo route; a raw socket
 * server covers replies that httplib would not send, such as an empty one or a false length. The
 * fixture gives each test a fresh server and transport. The tests then check two sides: what the
 * server saw of a request, and which answer or error the transport made of the reply, including
 * limits, timeouts, redirects and writes that must not be repeated.
 */
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "infrastructure/http/curl_transport.hpp"

namespace brinkel::http {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view fake_authorization = "Basic OnRlc3Qtb25seQ==";

// What the fake saw of the last request.
struct Seen {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;
};

// A fake service on 127.0.0.1 with a port of the system's choosing, served on its own
// thread for the lifetime of the test.
class FakeService {
public:
    FakeService()
    {
        // Runs on a server thread while the test may be reading, hence the lock. Only this handler
        // counts requests, so a count of zero says that the echo route was not reached; other
        // routes do not show up in it.
        auto const record = [this](httplib::Request const& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                seen_ = {request.method, request.path, request.headers, request.body};
                ++requests_;
            }
            response.set_content("ok", "text/plain");
        };
        server_.Get("/echo", record);
        server_.Post("/echo", record);
        server_.Put("/echo", record);
        server_.Patch("/echo", record);
        server_.Delete("/echo", record);

        // The header is sent twice on purpose, as set_header adds and does not replace. The
        // transport is expected to report the first value, 120.
        server_.Get("/throttled", [](httplib::Request const&, httplib::Response& response) {
            response.status = 429;
            response.set_header("Retry-After", "120");
            response.set_header("Retry-After", "7");
            response.set_header("x-ms-continuationtoken", "page-2");
            response.set_content("slow down", "text/plain");
        });
        // Neither header can be used: the wait is a date where the transport reads seconds, and
        // the token has bytes outside ASCII. Both must come out as absent without failing the
        // request.
        server_.Get("/unreadable-heads", [](httplib::Request const&, httplib::Response& response) {
            response.status = 503;
            response.set_header("Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT");
            response.set_header("x-ms-continuationtoken", "caf\xC3\xA9");
            response.set_content("down", "text/plain");
        });
        // The wait belongs to the redirect itself and must not turn up in the answer of the page
        // it leads to.
        server_.Get("/moved", [](httplib::Request const&, httplib::Response& response) {
            response.set_header("Retry-After", "9");
            response.set_redirect("/echo");
        });
        server_.Get("/body", [](httplib::Request const& request, httplib::Response& response) {
            auto const size = std::stoul(request.get_param_value("size"));
            std::string body(size, 'a');
            // Puts the three-byte euro sign over the last three letters, so the total size stays
            // as asked. The position is size - 3 in unsigned arithmetic, so "tail" needs a size of
            // at least 3.
            if (request.has_param("tail"))
                body.replace(size - 3, 3, "\xE2\x82\xAC");
            response.set_content(body, "text/plain");
        });
        server_.Get("/invalid-utf8", [](httplib::Request const&, httplib::Response& response) {
            // The literal is split because "c" and "d" are hex digits and would otherwise be read
            // as part of the escape.
            response.set_content("ab\xFF" "cd", "application/octet-stream");
        });
        server_.Get("/endless", [](httplib::Request const&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
                // Bounded, so a client that never stops reading fails the test instead of hanging it.
                if (offset > 64u * 1024 * 1024) {
                    sink.done();
                    return true;
                }
                std::string const chunk(4096, 'z');
                // The result of the write is passed on, so the stream ends when the client has
                // hung up.
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // Holds the answer back until the destructor releases it or 20 seconds pass, far beyond
        // the 300 ms of the impatient clients. The wait gives up the mutex, so seen() and
        // requests() stay usable meanwhile.
        auto const slow = [this](httplib::Request const&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, 20s, [this] { return release_; });
            response.set_content("late", "text/plain");
        };
        server_.Get("/slow", slow);
        server_.Post("/slow", slow);
        server_.Post("/moved", [](httplib::Request const&, httplib::Response& response) {
            response.set_redirect("/echo", 307);
        });

        // Binding comes before the thread starts, so the port is known to url() as soon as the
        // constructor returns. A failed bind leaves no positive port, which also skips the wait
        // below, and SetUp reports it through bound().
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the accept loop runs would be lost and leave the loop running.
        while (port_ > 0 && !server_.is_running())
            std::this_thread::yield();
    }

    // Order matters: the flag is set under the mutex and the waiters are woken first, because the
    // server's thread does not finish while a /slow handler is still running. Without the release,
    // join() could hang for the rest of that handler's 20 seconds.
    ~FakeService()
    {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }

    std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port_) + std::string(path); }
    bool bound() const { return port_ > 0; }

    Seen seen() const
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    int requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    httplib::Server server_;
    // Uses members declared below it, which is sound because the thread starts in the
    // constructor's body and is joined in the destructor's, while they all exist.
    std::thread thread_;
    int port_ = -1;
    // Guards release_, seen_ and requests_, which the server's threads and the test share.
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    Seen seen_;
    int requests_ = 0;
};

// A loopback port that nothing listens on: bound by us, then released.
int unused_port()
{
    int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system to pick a free one, and getsockname then reads back which it was. If
    // either call fails, the result stays -1, which the caller checks for.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Answers one connection with the given bytes, whatever they claim, then closes it.
class RawAnswer {
public:
    // Listens before the constructor returns, so a client may connect at once even if the thread
    // has not reached accept. If a socket call fails, no thread is started and the port stays -1.
    explicit RawAnswer(std::string answer)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 1) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, answer = std::move(answer)] {
            int const peer = ::accept(listener_, nullptr, nullptr);
            if (peer < 0)
                return;
            std::string head;
            char buffer[1024];
            // Reads up to the blank line that ends the request's head. Closing with request bytes
            // still unread could reset the connection and lose the answer on its way.
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t const got = ::recv(peer, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            std::size_t sent = 0;
            // send may take less than it is given, which matters for the 300,000-byte body.
            // MSG_NOSIGNAL turns a client that has hung up into an error return; without it
            // SIGPIPE would end the test program. An empty answer skips the loop, so the
            // connection closes without a byte.
            while (sent < answer.size()) {
                ssize_t const put = ::send(peer, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (put <= 0)
                    break;
                sent += static_cast<std::size_t>(put);
            }
            ::close(peer);
        });
    }
    // Some tests create the server and never connect, leaving the thread blocked in accept.
    // Shutting the listener down wakes it, so this must come before the join, and closing the
    // descriptor must come after it.
    ~RawAnswer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int listener_ = -1;
    int port_ = -1;
    std::thread thread_;
};

// The marker tells a missing header from one sent with an empty value.
std::string header(Seen const& seen, std::string const& name)
{
    auto const found = seen.headers.find(name);
    return found == seen.headers.end() ? std::string("<absent>") : found->second;
}

// Members are destroyed in reverse order, so the transport goes before the service it talked to.
class CurlTransportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A proxy set in the environment must not carry loopback traffic.
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
    }

    void SetUp() override
    {
        ASSERT_TRUE(service.bound());
        auto created = CurlTransport::create({.user_agent = brinkel_user_agent("0.1.9"), .total_timeout = 20s});
        ASSERT_TRUE(created) << created.error().text();
        transport = std::move(*created);
    }

    Result<HttpResponse> get(std::string_view path, std::optional<std::size_t> limit = std::nullopt)
    {
        // The default of no limit still leaves the transport's own ceiling in force.
        auto request = http_request(HttpMethod::get, service.url(path), std::nullopt);
        request.max_body_bytes = limit;
        return transport->send(std::move(request));
    }

    FakeService service;
    std::shared_ptr<CurlTransport> transport;
};

TEST_F(CurlTransportTest, SendsUserAgentHeadersAndAuthorizationAsGiven)
{
    auto request = http_request(HttpMethod::get, service.url("/echo?a=1&b=%2F"), std::string(fake_authorization));
    request = http_request_push_header(std::move(request), "Accept", "application/json");
    auto const response = transport->send(std::move(request));
    ASSERT_TRUE(response) << response.error().text();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "ok");
    EXPECT_FALSE(response->body_truncated);

    auto const seen = service.seen();
    EXPECT_EQ(seen.method, "GET");
    // The query is not part of httplib's path, so this does not show how it was sent.
    EXPECT_EQ(seen.path, "/echo");
    EXPECT_EQ(header(seen, "User-Agent"), "Brinkel/0.1.9");
    EXPECT_EQ(header(seen, "Accept"), "application/json");
    EXPECT_TRUE(header(seen, "Authorization") == fake_authorization);
    EXPECT_EQ(header(seen, "Content-Type"), "<absent>");
}

TEST_F(CurlTransportTest, BodiesAndMethodsArriveAsBuilt)
{
    struct Row {
        std::string_view name;
        HttpRequest request;
        std::string method;
        std::string content_type;
        std::string body;
    };
    auto const url = service.url("/echo");
    // JSON objects arrive with sorted keys, as nlohmann::json keeps them ordered: "b" then "a" is
    // sent as "a" then "b". In the form body a space becomes "+" and "/" becomes "%2F". A content
    // type pushed by the caller beats the default of the JSON body, and a request without a body
    // has none.
    Row const rows[] = {
        {"json body", http_request_set_json_body(http_request(HttpMethod::post, url, std::nullopt), {{"b", 2}, {"a", {1, 2}}}),
         "POST", "application/json", R"({"a":[1,2],"b":2})"},
        {"form body", http_request_set_form_body(http_request(HttpMethod::post, url, std::nullopt), {{"scope", "a b/c"}, {"x", "1"}}),
         "POST", "application/x-www-form-urlencoded", "scope=a+b%2Fc&x=1"},
        {"caller's content type",
         http_request_set_json_body(
             http_request_push_header(http_request(HttpMethod::patch, url, std::nullopt), "Content-Type", "application/json-patch+json"),
             nlohmann::json::array({{{"op", "add"}}})),
         "PATCH", "application/json-patch+json", R"([{"op":"add"}])"},
        {"post without body", http_request(HttpMethod::post, url, std::nullopt), "POST", "<absent>", ""},
        {"put", http_request_set_json_body(http_request(HttpMethod::put, url, std::nullopt), true), "PUT", "application/json", "true"},
        {"delete", http_request(HttpMethod::delete_, url, std::nullopt), "DELETE", "<absent>", ""},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const response = transport->send(row.request);
        ASSERT_TRUE(response) << response.error().text();
        EXPECT_EQ(response->status, 200);
        auto const seen = service.seen();
        EXPECT_EQ(seen.method, row.method);
        EXPECT_EQ(header(seen, "Content-Type"), row.content_type);
        EXPECT_EQ(seen.body, row.body);
        // Counts the header as well, since a default added beside the caller's own would go
        // unnoticed when looking at one value.
        EXPECT_EQ(seen.headers.count("Content-Type"), row.content_type == "<absent>" ? 0u : 1u);
    }
}

TEST_F(CurlTransportTest, ErrorStatusesAreOrdinaryAnswersWithTheirHeads)
{
    auto const throttled = get("/throttled");
    ASSERT_TRUE(throttled) << throttled.error().text();
    EXPECT_EQ(throttled->status, 429);
    EXPECT_EQ(throttled->body, "slow down");
    EXPECT_EQ(throttled->retry_after_secs, 120u);
    EXPECT_EQ(throttled->continuation_token, "page-2");

    auto const unreadable = get("/unreadable-heads");
    ASSERT_TRUE(unreadable) << unreadable.error().text();
    EXPECT_EQ(unreadable->status, 503);
    EXPECT_EQ(unreadable->body, "down");
    EXPECT_EQ(unreadable->retry_after_secs, std::nullopt);
    EXPECT_EQ(unreadable->continuation_token, std::nullopt);
}

TEST_F(CurlTransportTest, FollowsRedirectsAndReportsTheFinalHead)
{
    auto const response = get("/moved");
    ASSERT_TRUE(response) << response.error().text();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "ok");
    EXPECT_EQ(response->retry_after_secs, std::nullopt);
    EXPECT_EQ(service.seen().path, "/echo");
}

TEST_F(CurlTransportTest, BodyLimitCutsAtACharacterBoundary)
{
    struct Row {
        std::string_view path;
        std::optional<std::size_t> limit;
        std::size_t expected_size;
        bool truncated;
    };
    // In the row with the tail, 65,537 bytes end in the euro sign at positions 65,534 to 65,536.
    // The limit of 65,536 would keep two of its three bytes, so the text is cut back to 65,534.
    // The endless row can finish only if the transport stops reading by itself.
    Row const rows[] = {
        {"/body?size=70000", 65'536, 65'536, true},
        {"/body?size=65536", 65'536, 65'536, false},
        {"/body?size=70000", std::nullopt, 70'000, false},
        // The euro sign's three bytes straddle the limit: none of it is kept.
        {"/body?size=65537&tail=1", 65'536, 65'534, true},
        {"/endless", 1'000, 1'000, true},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.path) + (row.limit ? " limit" : " no limit"));
        auto const response = get(row.path, row.limit);
        ASSERT_TRUE(response) << response.error().text();
        EXPECT_EQ(response->body.size(), row.expected_size);
        EXPECT_EQ(response->body.find_first_not_of(row.path == "/endless" ? 'z' : 'a'), std::string::npos);
        EXPECT_EQ(response->body_truncated, row.truncated);
    }
}

// A request with no body limit of its own still stops at the transport's ceiling, and fails
// there rather than handing on a cut answer; one within it is read whole as before.
TEST_F(CurlTransportTest, AnAnswerWithoutALimitFailsPastTheCeiling)
{
    // 1,048,576 bytes, the number in the expected message. An answer of exactly that size passes
    // and one byte more fails, so the ceiling itself is still allowed.
    constexpr std::size_t ceiling = 1024 * 1024;
    auto created = CurlTransport::create(
        {.user_agent = brinkel_user_agent("0.1.9"), .total_timeout = 20s, .largest_answer = ceiling});
    ASSERT_TRUE(created) << created.error().text();
    auto const send = [&](std::string_view path) {
        return (*created)->send(http_request(HttpMethod::get, service.url(path), std::nullopt));
    };

    auto const endless = send("/endless");
    ASSERT_FALSE(endless);
    EXPECT_EQ(endless.error().kind(), AppErrorKind::internal);
    EXPECT_NE(endless.error().text().find("answer larger than 1048576 bytes"), std::string::npos) << endless.error().text();

    auto const within = send("/body?size=1048576");
    ASSERT_TRUE(within) << within.error().text();
    EXPECT_EQ(within->body.size(), ceiling);
    EXPECT_FALSE(within->body_truncated);

    EXPECT_FALSE(send("/body?size=1048577"));
}

TEST_F(CurlTransportTest, InvalidUtf8IsReplacedNotRefused)
{
    auto const response = get("/invalid-utf8");
    ASSERT_TRUE(response) << response.error().text();
    EXPECT_EQ(response->body, "ab\xEF\xBF\xBD" "cd");
    // Without a limit a replaced byte does not count as truncation, though the text is longer than
    // what was sent.
    EXPECT_FALSE(response->body_truncated);
}

TEST_F(CurlTransportTest, BadHeaderFailsBeforeAnythingIsSent)
{
    auto request = http_request(HttpMethod::get, service.url("/echo"), std::nullopt);
    request = http_request_push_header(std::move(request), "X-Note", "one\ntwo");
    auto const response = transport->send(std::move(request));
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind(), AppErrorKind::internal);
    // The line break is refused while the request is being built, so the echo route has seen
    // nothing.
    EXPECT_EQ(service.requests(), 0);
}

TEST_F(CurlTransportTest, RefusedConnectionIsOffline)
{
    int const port = unused_port();
    ASSERT_GT(port, 0);
    auto const response =
        transport->send(http_request(HttpMethod::get, "http://127.0.0.1:" + std::to_string(port) + "/", std::nullopt));
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind(), AppErrorKind::network_offline);
}

TEST_F(CurlTransportTest, ServerThatNeverAnswersTimesOutAsOffline)
{
    auto impatient = CurlTransport::create({.user_agent = "test", .total_timeout = 300ms});
    ASSERT_TRUE(impatient);
    auto const response = (*impatient)->send(http_request(HttpMethod::get, service.url("/slow"), std::nullopt));
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind(), AppErrorKind::network_offline);
}

// A write that may have reached the service and was not answered must not read as "never sent".
TEST_F(CurlTransportTest, AnUnansweredRequestIsOfflineOrUnknownByWhetherItMayBeRepeated)
{
    struct Row {
        char const* name;
        HttpMethod method;
        Delivery delivery;
        bool empty_reply; // else the answer never comes in time
        AppErrorKind expected;
    };
    // Delivery decides what a silent service means. A read that timed out counts as offline, since
    // asking again does no harm; a write may have been carried out, so its outcome is unknown. An
    // empty reply splits the same way, except that the read becomes internal, as the service was
    // reached after all. The timeout rows use /slow, the others the raw server.
    for (auto const& row : {Row{"read timed out", HttpMethod::get, Delivery::repeatable, false, AppErrorKind::network_offline},
                            Row{"write timed out", HttpMethod::post, Delivery::at_most_once, false,
                                AppErrorKind::write_outcome_unknown},
                            Row{"read with an empty reply", HttpMethod::get, Delivery::repeatable, true, AppErrorKind::internal},
                            Row{"write with an empty reply", HttpMethod::post, Delivery::at_most_once, true,
                                AppErrorKind::write_outcome_unknown}}) {
        SCOPED_TRACE(row.name);
        auto impatient = CurlTransport::create({.user_agent = "test", .total_timeout = 300ms});
        ASSERT_TRUE(impatient);
        RawAnswer closing("");
        auto request = http_request(row.method, row.empty_reply ? closing.url() : service.url("/slow"), std::nullopt);
        request.delivery = row.delivery;
        auto const response = (*impatient)->send(std::move(request));
        ASSERT_FALSE(response);
        EXPECT_EQ(response.error().kind(), row.expected);
    }
}

TEST_F(CurlTransportTest, AWriteIsNotSentAgainToARedirectsTarget)
{
    auto request = http_request(HttpMethod::post, service.url("/moved"), std::nullopt);
    // 307 asks for the same method again at the new address, so following it would repeat the
    // POST. The redirect is handed back as the answer, and the zero count shows the target was not
    // called.
    request.delivery = Delivery::at_most_once;
    auto const response = transport->send(std::move(request));
    ASSERT_TRUE(response) << response.error().text();
    EXPECT_EQ(response->status, 307);
    EXPECT_EQ(service.requests(), 0);
}

TEST_F(CurlTransportTest, UnsupportedSchemeIsInternalWithTheClientsDescription)
{
    auto const response = transport->send(http_request(HttpMethod::get, "ftp://127.0.0.1/file", std::nullopt));
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind(), AppErrorKind::internal);
    EXPECT_FALSE(response.error().text().empty());
}

TEST_F(CurlTransportTest, ConcurrentSendsShareOneTransport)
{
    std::vector<std::thread> threads;
    // The threads just count, and the test judges after joining them: 8 threads with 5 requests
    // give 40. They share the one transport, and the size check would catch bodies mixed up
    // between transfers.
    std::atomic<int> answered{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 5; ++j) {
                auto const response = get("/body?size=20000");
                if (response && response->status == 200 && response->body.size() == 20'000)
                    ++answered;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(answered.load(), 40);
}

TEST_F(CurlTransportTest, AnnouncedLengthShapesNoAnswer)
{
    struct Row {
        std::string_view name;
        std::string announced;
        std::string body;
        std::optional<std::size_t> limit;
        std::string expected;
        bool truncated;
    };
    std::string const large(300'000, 'p');
    // The first body is far larger than one read and must arrive complete. In the second, five
    // bytes follow a claim of 2^40; the limit of 3 is passed at once, so the answer is "hel", cut,
    // and not an error about the bytes that never come.
    Row const rows[] = {
        {"the exact length of a large body", std::to_string(large.size()), large, std::nullopt, large, false},
        // A server's claim of a terabyte must not be taken as memory to set aside.
        {"a terabyte announced, a limit set", "1099511627776", "hello", 3, "hel", true},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // The server takes a single connection, so the head announces the close.
        RawAnswer server("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + row.announced
                         + "\r\nConnection: close\r\n\r\n" + row.body);
        auto request = http_request(HttpMethod::get, server.url(), std::nullopt);
        request.max_body_bytes = row.limit;
        auto const response = transport->send(std::move(request));
        ASSERT_TRUE(response) << response.error().text();
        EXPECT_EQ(response->body, row.expected);
        EXPECT_EQ(response->body_truncated, row.truncated);
    }
}

} // namespace
} // namespace brinkel::http
