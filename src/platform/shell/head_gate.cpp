/*
 * Runs one thread that polls all waiting connections together with an eventfd. admit puts a socket
 * on a locked list and wakes the thread, which moves it to its own waiting list, where no lock is
 * needed. On each pass the thread drops what is past its deadline, sleeps until input or the next
 * deadline, and lets take_input read and judge what came. A socket has one owner at a time: the
 * admitted list, the waiting list, or the ready callback.
 */
#include "platform/shell/head_gate.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/shell/request_head.hpp"

namespace brinkel::platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long a refused client may go on sending, read away, before its connection is closed:
// long enough for it to stop and read the answer.
constexpr std::chrono::milliseconds refusal_linger{1000};

// Sent without blocking and the result ignored, since a client that does not read must not stall
// the one thread.
void answer(int socket, std::string_view status)
{
    auto const text = fmt::format("HTTP/1.1 {}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", status);
    (void)::send(socket, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

HeadGate::HeadGate(std::chrono::milliseconds deadline, Ready ready)
    : deadline_(deadline), ready_(std::move(ready)), wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Started in the body, when every member that run uses has been initialised.
    thread_ = std::thread([this] { run(); });
}

HeadGate::~HeadGate()
{
    stop();
    ::close(wake_fd_);
}

void HeadGate::admit(int socket)
{
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            admitted_.push_back(socket);
            // Marks the socket as handed over; one still held after the lock is the caller's to
            // close.
            socket = -1;
        }
    }
    if (socket >= 0)
        ::close(socket);
    else
        wake();
}

void HeadGate::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    // Lets stop be called by hand and then again by the destructor.
    if (thread_.joinable())
        thread_.join();
}

void HeadGate::wake()
{
    // The eventfd keeps a count, so a wake sent while the thread is not in poll is still seen at
    // its next poll, and several merge into one.
    std::uint64_t const one = 1;
    (void)!::write(wake_fd_, &one, sizeof one);
}

void HeadGate::run()
{
    std::vector<Waiting> waiting;
    std::vector<pollfd> polled;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
            // The deadline runs from this pickup and is not extended by later input.
            for (int const socket : admitted_)
                waiting.push_back({socket, {}, Clock::now() + deadline_});
            admitted_.clear();
        }
        auto const now = Clock::now();
        std::erase_if(waiting, [&](Waiting const& late) {
            if (late.deadline > now)
                return false;
            if (!late.answered)
                answer(late.socket, "408 Request Timeout");
            ::close(late.socket);
            return true;
        });
        auto next = now + deadline_;
        polled.assign(1, pollfd{wake_fd_, POLLIN, 0});
        for (auto const& each : waiting) {
            polled.push_back(pollfd{each.socket, POLLIN, 0});
            next = std::min(next, each.deadline);
        }
        // Rounded up, because 0.4 ms cut down to 0 would make poll return at once and the loop
        // spin until the deadline.
        auto const wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        if (::poll(polled.data(), polled.size(), static_cast<int>(wait)) < 0)
            continue;
        if (polled[0].revents != 0) {
            // Reading sets the count back to zero; otherwise every later poll would return
            // immediately.
            std::uint64_t count = 0;
            (void)!::read(wake_fd_, &count, sizeof count);
        }
        // Entry i was polled in slot i + 1, after the eventfd, so the list is compacted in place
        // and resized only at the end. If the second of three is finished, the third moves to
        // index 1 and kept ends at 2.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (polled[i + 1].revents != 0 && !take_input(waiting[i]))
                continue;
            if (kept != i)
                waiting[kept] = std::move(waiting[i]);
            ++kept;
        }
        waiting.resize(kept);
    }
    for (auto const& each : waiting)
        ::close(each.socket);
    // Sockets admitted after the last pickup but before the stop are closed here.
    std::lock_guard lock(mutex_);
    for (int const socket : admitted_)
        ::close(socket);
    admitted_.clear();
}

bool HeadGate::take_input(Waiting& waiting)
{
    char buffer[8192];
    // Never more than one byte beyond the head's bound, which is enough to judge it too large,
    // and never beyond the small body awaited.
    std::size_t const room =
        waiting.answered            ? sizeof buffer
        : waiting.body_to_come > 0 ? std::min(sizeof buffer, waiting.body_to_come)
                                    : std::min(sizeof buffer, max_request_head_bytes + 1 - waiting.received.size());
    auto const got = ::recv(waiting.socket, buffer, room, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    // Zero means the peer has finished sending, a negative value a real error; neither can
    // complete the request.
    if (got <= 0) {
        ::close(waiting.socket);
        return false;
    }
    if (waiting.answered)
        return true;
    waiting.received.append(buffer, static_cast<std::size_t>(got));
    // With 300 bytes to come and 120 received, 180 remain and the connection stays. The read was
    // capped at body_to_come, so the subtraction cannot wrap.
    if (waiting.body_to_come > 0) {
        waiting.body_to_come -= static_cast<std::size_t>(got);
        if (waiting.body_to_come > 0)
            return true;
        ready_(waiting.socket, std::move(waiting.received));
        return false;
    }
    // Only the sending side is shut. Closing with unread input could reset the connection and lose
    // the answer, so the entry stays, with a new short deadline, while the rest is read away.
    auto refuse = [&](std::string_view status) {
        answer(waiting.socket, status);
        ::shutdown(waiting.socket, SHUT_WR);
        std::string().swap(waiting.received);
        waiting.answered = true;
        waiting.deadline = Clock::now() + refusal_linger;
        return true;
    };
    switch (judge_request_head(waiting.received)) {
    case RequestHeadState::incomplete:
        return true;
    case RequestHeadState::complete:
        waiting.body_to_come = small_body_still_to_come(waiting.received);
        if (waiting.body_to_come > 0)
            return true;
        ready_(waiting.socket, std::move(waiting.received));
        // False removes the entry without closing the socket, which the callback now owns.
        return false;
    case RequestHeadState::line_too_long:
        return refuse("414 URI Too Long");
    case RequestHeadState::head_too_large:
        return refuse("431 Request Header Fields Too Large");
    }
    return true;
}

} // namespace brinkel::platform
