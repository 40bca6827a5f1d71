#pragma once

#include <cstddef>
#include <string>

#include <httplib.h>

#include "platform/shell/head_gate.hpp"
#include "support/growing_pool.hpp"

namespace brinkel::platform {

// The HTTP server with a gate in front: a connection reaches a worker only once its request
// head has arrived whole and within bounds, and it serves that one request. After the head,
// at most `max_body_bytes` (and a little framing) is read, whatever the body claims.
class GatedServer final : public httplib::Server {
public:
    GatedServer(std::size_t max_workers, std::size_t max_body_bytes);
    ~GatedServer() override;

    // Drops the connections still at the gate, then lets the requests being served end.
    // For after the listener has stopped.
    void close_connections();

private:
    bool process_and_close_socket(socket_t socket) override;
    void serve(int socket, std::string received);

    std::size_t const max_body_bytes_;
    GrowingPool workers_;
    HeadGate gate_;
};

} // namespace brinkel::platform
