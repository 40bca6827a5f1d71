/*
 * Owns the IPv4 loopback socket that a browser redirect arrives on. Binding creates the socket,
 * binds it and starts listening, and the handle closes the descriptor on each failure path. The
 * port is known only after binding, through local_port().
 */
#include "infrastructure/auth/entra_pkce/loopback_socket.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brinkel::auth {

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far is closed first, or overwriting it would leak it.
        close();
        descriptor_ = other.release();
    }
    return *this;
}

void SocketHandle::close()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        // The reset makes a second close, such as the destructor's after an explicit one, do
        // nothing.
        descriptor_ = -1;
    }
}

int SocketHandle::release()
{
    int const descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

std::string system_error_text(int error_number) { return std::system_category().message(error_number); }

Result<LoopbackListener> LoopbackListener::bind()
{
    auto const failure = [](int error_number) {
        return std::unexpected(AppError::internal("loopback 바인딩 실패: " + system_error_text(error_number)));
    };
    SocketHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // errno is read as the argument here, before the handle's destructor can run and change it.
    if (!socket.is_open())
        return failure(errno);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel pick a free one.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket.descriptor(), reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0)
        return failure(errno);
    if (::listen(socket.descriptor(), SOMAXCONN) != 0)
        return failure(errno);
    return LoopbackListener(std::move(socket));
}

Result<std::uint16_t> LoopbackListener::local_port() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket_.descriptor(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return std::unexpected(AppError::internal(system_error_text(errno)));
    // The port comes in network byte order; unconverted, 8080 would read as 36895 on a
    // little-endian machine.
    return ntohs(address.sin_port);
}

} // namespace brinkel::auth
