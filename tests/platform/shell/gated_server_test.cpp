#include "platform/shell/gated_server.hpp"

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/shell/request_head.hpp"

namespace brinkel::platform {
namespace {

using namespace std::chrono_literals;

// One worker, held by a call that waits: a quick call is still answered, whether its bytes had
// all come when it was accepted (the listener) or came later (the gate, which waits for a small
// body: 12,000 bytes are more than the listener looks at).
TEST(GatedServer, AQuickCallIsAnsweredWhileTheOnlyWorkerIsHeld)
{
    GatedServer server(1, 64 * 1024);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    server.Post("/slow", [released](httplib::Request const&, httplib::Response& response) {
        released.wait();
        response.set_content("slow", "text/plain");
    });
    server.Post("/quick", [](httplib::Request const& request, httplib::Response& response) {
        response.set_content("quick " + std::to_string(request.body.size()), "text/plain");
    });
    // As the shell judges a call: only once its whole body is there.
    server.serve_on_listener_when(
        [](std::string_view request) { return request.starts_with("POST /quick ") && whole_body(request).has_value(); });
    int const port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();

    auto post = [port](std::string path, std::string body) {
        return std::async(std::launch::async, [port, path = std::move(path), body = std::move(body)] {
            httplib::Client client("127.0.0.1", port);
            return client.Post(path, body, "text/plain");
        });
    };
    auto slow = post("/slow", "x");
    std::this_thread::sleep_for(200ms);
    for (std::size_t const size : {0, 10, 12000}) {
        SCOPED_TRACE(size);
        auto quick = post("/quick", std::string(size, 'q'));
        ASSERT_EQ(quick.wait_for(10s), std::future_status::ready);
        auto const answer = quick.get();
        ASSERT_TRUE(answer) << httplib::to_string(answer.error());
        EXPECT_EQ(answer->body, "quick " + std::to_string(size));
    }
    EXPECT_EQ(slow.wait_for(0ms), std::future_status::timeout);

    release.set_value();
    auto const later = slow.get();
    ASSERT_TRUE(later) << httplib::to_string(later.error());
    EXPECT_EQ(later->body, "slow");
    server.stop();
    listener.join();
    server.close_connections();
}

} // namespace
} // namespace brinkel::platform
