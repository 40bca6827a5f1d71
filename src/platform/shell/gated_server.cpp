/*
 * Routes each accepted connection to whichever thread should serve its one request. The listener
 * peeks at what has arrived: a whole request is served on the spot if judged quick, or else posted
 * to a worker, and an unfinished one goes to the head gate, whose callback makes the same choice
 * later. All of these paths end in serve, which replays the received bytes to httplib through
 * GatedStream and closes the socket. gate_mutex_ orders the handover against close_connections,
 * after which new connections are closed at once.
 */
#include "platform/shell/gated_server.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/shell/request_head.hpp"

namespace brinkel::platform {

namespace {

constexpr int read_timeout_ms = 5000;
constexpr int write_timeout_ms = 5000;

// Every connection is handed over already: the listener's own step is the gate's admission.
class InlineTaskQueue final : public httplib::TaskQueue {
public:
    // Runs on the listener's thread, so there is no queue to drain and no thread to join in
    // shutdown.
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override { }
};

// A timeout and a failed poll both count as not ready. A hang-up or error refuses a writer, but a
// reader is let through, so that recv can fetch the remaining bytes or report the end.
bool wait_for(int socket, short events, int timeout_ms)
{
    pollfd polled{socket, events, 0};
    if (::poll(&polled, 1, timeout_ms) <= 0)
        return false;
    return (events & POLLOUT) == 0 || (polled.revents & (POLLERR | POLLHUP)) == 0;
}

void address_of(int socket, bool peer, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* const generic = reinterpret_cast<sockaddr*>(&address);
    // On failure ip and port keep the values the caller gave them.
    if ((peer ? ::getpeername(socket, generic, &length) : ::getsockname(socket, generic, &length)) != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        auto const* v4 = reinterpret_cast<sockaddr_in const*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        auto const* v6 = reinterpret_cast<sockaddr_in6 const*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// The connection as the server reads it: first the bytes the gate received, then the
// socket, up to a bound.
class GatedStream final : public httplib::Stream {
public:
    GatedStream(int socket, std::string received, std::size_t max_more)
        : socket_(socket), received_(std::move(received)), max_more_(max_more)
    {
    }

    bool is_readable() const override
    {
        return offset_ < received_.size() || wait_for(socket_, POLLIN, read_timeout_ms);
    }
    bool is_writable() const override { return wait_for(socket_, POLLOUT, write_timeout_ms); }

    ssize_t read(char* into, size_t size) override
    {
        // The received bytes are used up before the socket is touched, and one read never mixes
        // the two: with 100 bytes left and 4096 asked for, it returns 100.
        if (offset_ < received_.size()) {
            auto const count = std::min(size, received_.size() - offset_);
            std::memcpy(into, received_.data() + offset_, count);
            offset_ += count;
            return static_cast<ssize_t>(count);
        }
        // Only bytes from the socket count towards the bound. Reaching it looks like a timeout to
        // httplib: the read fails.
        if (read_more_ >= max_more_ || !wait_for(socket_, POLLIN, read_timeout_ms))
            return -1;
        auto const got = ::recv(socket_, into, std::min(size, max_more_ - read_more_), 0);
        if (got > 0)
            read_more_ += static_cast<std::size_t>(got);
        return got;
    }

    ssize_t write(char const* from, size_t size) override
    {
        if (!wait_for(socket_, POLLOUT, write_timeout_ms))
            return -1;
        return ::send(socket_, from, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address_of(socket_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address_of(socket_, false, ip, port); }
    socket_t socket() const override { return socket_; }

private:
    int socket_;
    std::string received_;
    std::size_t offset_ = 0;
    std::size_t const max_more_;
    std::size_t read_more_ = 0;
};

} // namespace

GatedServer::GatedServer(std::size_t max_workers, std::size_t max_body_bytes)
    : max_body_bytes_(max_body_bytes), workers_(max_workers)
{
    new_task_queue = [] { return new InlineTaskQueue; };
    set_payload_max_length(max_body_bytes);
}

GatedServer::~GatedServer() { close_connections(); }

void GatedServer::start_spare_worker() { workers_.start_spare(); }

// The listener and the gate's thread both read quick_ without a lock, so it must not change once
// connections come in.
void GatedServer::serve_on_listener_when(std::function<bool(std::string_view request)> quick) { quick_ = std::move(quick); }

bool GatedServer::quick(std::string_view received) const { return quick_ && quick_(received); }

void GatedServer::close_connections()
{
    // The gate is moved out under the lock but destroyed after it: its destructor joins a thread
    // that may be serving a quick request, and the listener should not wait on the mutex for that
    // long.
    std::unique_ptr<HeadGate> gate;
    {
        std::lock_guard lock(gate_mutex_);
        closed_ = true;
        gate = std::move(gate_);
    }
    // The gate goes first, because until its thread has ended its callback can still post to the
    // workers.
    gate.reset();
    workers_.join();
}

bool GatedServer::process_and_close_socket(socket_t socket)
{
    // Only looked at: a head that is not whole yet is the gate's to read, from its first byte.
    char head[8192];
    // With nothing there yet, or on an error, recv gives 0 or -1 and the view below is empty.
    auto const peeked = ::recv(socket, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
    // A small body still on its way is awaited at the gate too, so that no worker waits for it.
    std::string_view const seen(head, peeked > 0 ? static_cast<std::size_t>(peeked) : 0);
    bool const whole = judge_request_head(seen) == RequestHeadState::complete && small_body_still_to_come(seen) == 0;
    std::optional<std::string> served_here;
    {
        // Held from the closed_ test to the handover, so that once close_connections has set
        // closed_ no socket reaches the gate or the workers from here.
        std::lock_guard lock(gate_mutex_);
        if (closed_) {
            ::close(socket);
            return true;
        }
        // The peek left the bytes in the socket. This takes out just the number that was judged,
        // and whatever arrived since stays for GatedStream to read.
        if (whole && ::recv(socket, head, static_cast<std::size_t>(peeked), MSG_DONTWAIT) == peeked) {
            std::string received(head, static_cast<std::size_t>(peeked));
            if (quick(received))
                served_here = std::move(received);
            else
                hand_to_worker(socket, std::move(received));
        } else {
            // The callback runs on the gate's thread, so a quick call answered there holds up
            // every other waiting connection until it is done.
            if (!gate_)
                gate_ = std::make_unique<HeadGate>(request_head_deadline, [this](int ready, std::string received) {
                    // A quick call that came after it was accepted is answered by the gate, as
                    // the listener answers one that came before.
                    if (quick(received))
                        serve(ready, std::move(received));
                    else
                        hand_to_worker(ready, std::move(received));
                });
            gate_->admit(socket);
        }
    }
    // Served after the lock is released, so that the answer does not block close_connections.
    if (served_here)
        serve(socket, std::move(*served_here));
    return true;
}

void GatedServer::hand_to_worker(int socket, std::string received)
{
    // The lambda is mutable so that the received bytes can be moved on to serve rather than
    // copied.
    workers_.post([this, socket, received = std::move(received)]() mutable { serve(socket, std::move(received)); });
}

// Owns the socket and closes it whatever process_request returns.
void GatedServer::serve(int socket, std::string received)
{
    // Twice the body's bound leaves room for the framing of a chunked body.
    GatedStream stream(socket, std::move(received), 2 * max_body_bytes_);
    bool closed = false;
    (void)process_request(stream, true, closed, nullptr);
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

} // namespace brinkel::platform
