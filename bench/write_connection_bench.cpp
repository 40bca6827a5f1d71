// One write (a small JSON POST answered 201) through the real transport over loopback: on the
// kept-alive connection a write used before, and on the fresh connection each write now opens
// so that no layer can send it twice. The difference is what a write pays for being sent once.

#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "infrastructure/http/curl_transport.hpp"

namespace {

using brinkel::http::Delivery;

class LoopbackService {
public:
    LoopbackService()
    {
        server_.set_keep_alive_max_count(1'000'000);
        // Without it, the answer's second segment waits for the client's delayed ack on a reused
        // connection (40 ms), a trait of this server that the service does not share.
        server_.set_tcp_nodelay(true);
        server_.Post("/write", [](httplib::Request const&, httplib::Response& response) {
            response.status = 201;
            response.set_content(R"({"id":1,"status":"active"})", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LoopbackService()
    {
        server_.stop();
        thread_.join();
    }
    LoopbackService(LoopbackService const&) = delete;
    LoopbackService& operator=(LoopbackService const&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/write"; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

void write_once(benchmark::State& state, Delivery delivery)
{
    LoopbackService service;
    auto transport = brinkel::http::CurlTransport::create({.user_agent = "bench"}).value();
    auto request = brinkel::http::http_request_set_json_body(
        brinkel::http::http_request(brinkel::http::HttpMethod::post, service.url(), "Bearer bench"),
        {{"content", "A comment of a usual length, a sentence or two."}});
    request.delivery = delivery;
    for (auto _ : state) {
        auto const answer = transport->send(request);
        if (!answer || answer->status != 201) {
            state.SkipWithError("the write was not answered");
            break;
        }
        benchmark::DoNotOptimize(answer->body.data());
    }
}

void BM_WriteOnKeptAliveConnection(benchmark::State& state) { write_once(state, Delivery::repeatable); }
void BM_WriteOnFreshConnection(benchmark::State& state) { write_once(state, Delivery::at_most_once); }

BENCHMARK(BM_WriteOnKeptAliveConnection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteOnFreshConnection)->Unit(benchmark::kMicrosecond);

} // namespace
