#pragma once

#include <cstdint>
#include <string>

#include "support/result.hpp"

namespace brinkel::auth {

// A socket descriptor that is closed when its owner goes.
class SocketHandle {
public:
    SocketHandle() = default;
    explicit SocketHandle(int descriptor) : descriptor_(descriptor) {}
    SocketHandle(SocketHandle&& other) noexcept : descriptor_(other.release()) {}
    SocketHandle& operator=(SocketHandle&& other) noexcept;
    SocketHandle(SocketHandle const&) = delete;
    SocketHandle& operator=(SocketHandle const&) = delete;
    ~SocketHandle() { close(); }

    int descriptor() const { return descriptor_; }
    bool is_open() const { return descriptor_ >= 0; }
    void close();
    int release();

private:
    int descriptor_ = -1;
};

// The text of an errno value, as the system words it.
std::string system_error_text(int error_number);

// A non-blocking TCP listener on 127.0.0.1 with a port of the system's choosing. Bound to
// the IPv4 loopback address only, so nothing off this machine can reach it.
class LoopbackListener {
public:
    // INTERNAL "loopback 바인딩 실패: " and the system's reason.
    static Result<LoopbackListener> bind();

    // INTERNAL carrying the system's reason alone.
    Result<std::uint16_t> local_port() const;

    int descriptor() const { return socket_.descriptor(); }
    void close() { socket_.close(); }

private:
    explicit LoopbackListener(SocketHandle socket) : socket_(std::move(socket)) {}

    SocketHandle socket_;
};

} // namespace brinkel::auth
