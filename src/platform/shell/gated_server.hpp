#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <httplib.h>

#include "platform/shell/head_gate.hpp"
#include "support/growing_pool.hpp"

namespace brinkel::platform {

// The HTTP server with a gate in front: a connection reaches a worker only once its request
// head has arrived whole and within bounds, and it serves that one request. After the head,
// at most `max_body_bytes` (and a little framing) is read, whatever the body claims.
// A client has mostly sent its whole head (and a small body) by the time it is accepted: that
// connection goes to a worker at once, and the gate (its thread made at the first that has
// not) holds the rest.
class GatedServer final : public httplib::Server {
public:
    GatedServer(std::size_t max_workers, std::size_t max_body_bytes);
    ~GatedServer() override;

    // Starts a worker ahead of the first request, which then finds it waiting.
    void start_spare_worker();
    // A request that has come whole, head and body, and that this judges quick is served by
    // the listener itself, or by the head gate when it came later: waking a worker for it takes
    // longer than its answer. Set before listening.
    void serve_on_listener_when(std::function<bool(std::string_view request)> quick);
    // Drops the connections still at the gate, then lets the requests being served end.
    // For after the listener has stopped.
    void close_connections();

private:
    bool process_and_close_socket(socket_t socket) override;
    bool quick(std::string_view received) const;
    void hand_to_worker(int socket, std::string received);
    void serve(int socket, std::string received);

    std::size_t const max_body_bytes_;
    std::function<bool(std::string_view)> quick_;
    GrowingPool workers_;
    std::mutex gate_mutex_;
    std::unique_ptr<HeadGate> gate_; // guarded by gate_mutex_, as is closed_
    bool closed_ = false;
};

} // namespace brinkel::platform
