/*
 * Runs the accept loop that waits for the browser's redirect. For each connection it reads a head,
 * has it judged, sends the answer, drains and closes, and then returns or waits for the next one.
 * Waits for readiness share the same outer bounds, so a timeout or a cancel can end the call while
 * it is accepting, reading or writing. Trouble with one client becomes a refusal or is passed
 * over, while other accept errors end the call. The refusal count lives for one call.
 */
#include "infrastructure/auth/entra_pkce/callback_server.hpp"

#include <array>
#include <cerrno>
#include <optional>
#include <string>

#include <poll.h>
#include <sys/socket.h>

#include "infrastructure/auth/entra_pkce/callback_answer.hpp"
#include "infrastructure/auth/entra_pkce/entra_diagnostics.hpp"
#include "infrastructure/http/utf8_lossy.hpp"
#include "support/diagnostics.hpp"

namespace brinkel::auth {
namespace {

// A connection that gave no usable head: closed early, too slow, too long or not UTF-8. It is
// judged as a refusal with status 400.
struct Unreadable {};

using ReadResult = std::variant<std::string, Unreadable, WaitEnd>;

// Callers must deal with connection_deadline first, because whatever is not cancelled comes out as
// timed_out.
WaitEnd wait_end_of(Readiness readiness)
{
    return readiness == Readiness::cancelled ? WaitEnd::cancelled : WaitEnd::timed_out;
}

bool is_transient(int error_number)
{
    return error_number == EAGAIN || error_number == EWOULDBLOCK || error_number == EINTR;
}

// Linux hands a pending network error of the new connection to accept itself; it is that
// client's trouble, not the listener's, so the loop goes on as after EAGAIN.
bool is_network_error_of_one_connection(int error_number)
{
    switch (error_number) {
    case ECONNABORTED:
    case ENETDOWN:
    case EPROTO:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
        return true;
    default:
        return false;
    }
}

// The deadline is fixed once for the whole head, so a client that sends one byte at a time gains
// no extra time.
ReadResult read_request_head(SocketHandle const& connection, CallbackWaitBounds const& bounds,
                             MonotonicInstant head_deadline)
{
    std::string accumulated;
    accumulated.reserve(callback_read_piece_bytes);
    std::array<char, callback_read_piece_bytes> piece{};
    while (true) {
        Readiness const readiness = wait_for_descriptor(connection.descriptor(), POLLIN, bounds, head_deadline);
        if (readiness == Readiness::connection_deadline)
            return Unreadable{};
        if (readiness != Readiness::ready)
            return wait_end_of(readiness);

        ssize_t const received = ::recv(connection.descriptor(), piece.data(), piece.size(), 0);
        if (received < 0 && is_transient(errno))
            continue;
        // Zero means the client closed its side before the blank line came.
        if (received <= 0)
            return Unreadable{};
        accumulated.append(piece.data(), static_cast<std::size_t>(received));
        // Checked after each piece is added, so the buffer never holds more than 8192 + 1024 =
        // 9216 bytes.
        if (accumulated.size() > callback_head_limit_bytes)
            return Unreadable{};
        // The whole buffer is searched, since the four bytes can be split between two reads.
        std::size_t const blank_line = accumulated.find("\r\n\r\n");
        if (blank_line == std::string::npos)
            continue;
        // Drops the blank line and whatever arrived after it.
        accumulated.resize(blank_line);
        // The decoded text is not kept; a replacement shows that the bytes were not UTF-8.
        if (http::decode_utf8_lossy(accumulated).replaced)
            return Unreadable{};
        return accumulated;
    }
}

// Errors while answering change no outcome; only the end of the wait interrupts it.
std::optional<WaitEnd> write_answer(SocketHandle const& connection, std::string_view answer,
                                    CallbackWaitBounds const& bounds)
{
    // A fresh limit, so time spent on the head does not shorten the time for the answer.
    MonotonicInstant const write_deadline = bounds.clock.now() + callback_head_time_limit;
    while (!answer.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE could end the
        // process. A send may take part of the text, and the loop goes on with the rest.
        ssize_t const sent = ::send(connection.descriptor(), answer.data(), answer.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            answer.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && is_transient(errno)) {
            Readiness const readiness = wait_for_descriptor(connection.descriptor(), POLLOUT, bounds, write_deadline);
            if (readiness == Readiness::ready)
                continue;
            if (readiness == Readiness::connection_deadline)
                return std::nullopt;
            return wait_end_of(readiness);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Reads away what the client already sent beyond the head: closing a socket with unread
// bytes resets the connection, and the browser could lose the answer it was just sent.
void discard_pending_input(SocketHandle const& connection)
{
    std::array<char, callback_read_piece_bytes> sink{};
    // Stops at about 16 * 8192 = 131072 bytes, so a client that keeps sending cannot hold the
    // loop.
    for (std::size_t drained = 0; drained < 16 * callback_head_limit_bytes;) {
        ssize_t const received = ::recv(connection.descriptor(), sink.data(), sink.size(), MSG_DONTWAIT);
        if (received <= 0)
            return;
        drained += static_cast<std::size_t>(received);
    }
}

struct OutcomeJudge {
    std::string_view expected_host;
    std::string_view expected_state;

    CallbackOutcome operator()(std::string const& head) const
    {
        return parse_pkce_callback(head, expected_host, expected_state);
    }
    CallbackOutcome operator()(Unreadable) const { return CallbackRefused{400}; }
    CallbackOutcome operator()(WaitEnd) const { return CallbackRefused{400}; } // not reached
};

} // namespace

CallbackServeResult serve_pkce_callback(LoopbackListener const& listener, std::string_view expected_host,
                                        std::string_view expected_state, CallbackWaitBounds const& bounds)
{
    std::uint32_t refused = 0;
    while (true) {
        // No connection deadline is given, so a result other than ready is a timeout or a cancel.
        Readiness const readiness = wait_for_descriptor(listener.descriptor(), POLLIN, bounds);
        if (readiness != Readiness::ready)
            return wait_end_of(readiness);
        // Linux does not pass the listener's non-blocking mode on to accepted sockets, so it is
        // requested here. The send loop relies on it: a full buffer must give EAGAIN and lead to a
        // bounded wait, not block.
        SocketHandle connection(::accept4(listener.descriptor(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!connection.is_open()) {
            // Saved at once, since later calls may overwrite errno.
            int const error_number = errno;
            if (is_transient(error_number) || is_network_error_of_one_connection(error_number))
                continue;
            return AppError::internal("콜백 수신 실패: " + system_error_text(error_number));
        }

        MonotonicInstant const head_deadline = bounds.clock.now() + callback_head_time_limit;
        ReadResult const head = read_request_head(connection, bounds, head_deadline);
        if (auto const* ended = std::get_if<WaitEnd>(&head))
            return *ended;
        CallbackOutcome outcome = std::visit(OutcomeJudge{expected_host, expected_state}, head);

        if (auto const ended = write_answer(connection, callback_answer_for(outcome), bounds))
            return *ended;
        ::shutdown(connection.descriptor(), SHUT_WR);
        discard_pending_input(connection);
        connection.close();

        // The outcome is acted on after the answer, so the browser is not left waiting while the
        // caller goes on.
        if (auto* code = std::get_if<CallbackCode>(&outcome))
            return std::move(*code);
        if (auto* failed = std::get_if<CallbackFailed>(&outcome))
            return std::move(failed->error);
        // Refusals 1 to 7 go round again; number 8 ends the call.
        if (++refused >= callback_refusal_limit) {
            diag_warn(entra_pkce_target, "잘못된 loopback 요청이 상한에 도달해 PKCE 흐름을 종료합니다");
            return AppError(AppErrorKind::auth_grant_invalid);
        }
    }
}

} // namespace brinkel::auth
