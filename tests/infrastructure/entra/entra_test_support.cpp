/*
 * Gives the tests a temporary environment override, a blocking TCP client for the loopback
 * listener, and small helpers that build a request and take an answer apart. The client connects
 * on construction, sends, and reads until the server closes. Failures are reported through gtest
 * from inside the helpers.
 */
#include "tests/infrastructure/entra/entra_test_support.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brinkel::auth::testing {

ScopedEnvironment::ScopedEnvironment(char const* name, std::optional<std::string> value) : name_(name)
{
    // Copied into a string before the change, because setenv or unsetenv may invalidate the
    // pointer getenv returned.
    if (char const* const old = std::getenv(name))
        previous_ = old;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // A variable that did not exist before is removed again rather than left empty, since code can
    // tell the two apart.
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

LoopbackClient::LoopbackClient(std::uint16_t port)
{
    descriptor_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int const connected = ::connect(descriptor_, reinterpret_cast<sockaddr const*>(&address), sizeof address);
    EXPECT_EQ(connected, 0) << "connect to 127.0.0.1:" << port << " failed: errno " << errno;
}

LoopbackClient::~LoopbackClient()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void LoopbackClient::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // May take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection closed
        // by the peer into an error instead of a SIGPIPE that would end the test process.
        ssize_t const sent = ::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ASSERT_GT(sent, 0) << "send failed: errno " << errno;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void LoopbackClient::finish_sending() { ::shutdown(descriptor_, SHUT_WR); }

bool LoopbackClient::readable_within(std::chrono::milliseconds wait)
{
    pollfd watched{.fd = descriptor_, .events = POLLIN, .revents = 0};
    // A hang-up or socket error also makes poll return a positive count, so true does not promise
    // data.
    return ::poll(&watched, 1, static_cast<int>(wait.count())) > 0;
}

std::string LoopbackClient::read_to_end()
{
    std::string answer;
    std::array<char, 4096> piece{};
    while (true) {
        // The 30 seconds apply to each wait, not to the whole answer.
        if (!readable_within(std::chrono::seconds(30))) {
            ADD_FAILURE() << "the server neither answered nor closed";
            return answer;
        }
        ssize_t const received = ::recv(descriptor_, piece.data(), piece.size(), 0);
        // Zero is an orderly close; a negative result, such as a reset, also ends the read with
        // what has arrived.
        if (received <= 0)
            return answer;
        answer.append(piece.data(), static_cast<std::size_t>(received));
    }
}

std::string browser_request(std::string_view target, std::string_view host)
{
    std::string request = "GET ";
    request += target;
    request += " HTTP/1.1\r\nHost: ";
    request += host;
    request += "\r\nUser-Agent: test-browser\r\nAccept: text/html\r\n\r\n";
    return request;
}

int answer_status(std::string_view answer)
{
    // The prefix takes nine characters and the code the next three, so twelve is the least that
    // can be read.
    if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12)
        return 0;
    return std::atoi(std::string(answer.substr(9, 3)).c_str());
}

std::string_view answer_body(std::string_view answer)
{
    std::size_t const blank_line = answer.find("\r\n\r\n");
    // The result is a view into the caller's answer, which must outlive it.
    return blank_line == std::string_view::npos ? std::string_view{} : answer.substr(blank_line + 4);
}

} // namespace brinkel::auth::testing
