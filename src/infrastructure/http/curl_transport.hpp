#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "infrastructure/http/http_downloader.hpp"
#include "infrastructure/http/http_transport.hpp"
#include "infrastructure/http/user_agent.hpp"
#include "support/result.hpp"

namespace brinkel::http {

// An answer whose request sets no body limit of its own fails past this many bytes instead of
// being read whole: memory for one answer stays bounded whatever the server sends.
inline constexpr std::size_t default_largest_answer = 64 * 1024 * 1024;

struct CurlTransportOptions {
    std::string user_agent;
    // Covers the whole exchange: connecting, sending and receiving.
    std::chrono::milliseconds total_timeout{30'000};
    std::size_t largest_answer = default_largest_answer;
};

// HTTP/1.1 over libcurl: TLS 1.2 or later against the system's CA store, the proxy
// variables of the environment, redirects followed. TLS sessions and DNS answers are
// shared by all requests; open connections are kept by a pool of idle handles, because
// libcurl cannot share one connection cache between concurrent threads.
class ResponseHeadReader;

class CurlTransport final : public HttpTransport, public HttpDownloader {
public:
    static Result<std::shared_ptr<CurlTransport>> create(CurlTransportOptions options);
    ~CurlTransport() override;

    CurlTransport(CurlTransport const&) = delete;
    CurlTransport& operator=(CurlTransport const&) = delete;

    Result<HttpResponse> send(HttpRequest request) override;
    Result<HttpDownload> download(HttpRequest request, DownloadChunkObserver const& on_chunk) override;

private:
    struct State;
    struct Exchange;
    struct BodySink;
    Result<Exchange> perform(HttpRequest request, BodySink sink, bool decoded, ResponseHeadReader& head);
    explicit CurlTransport(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

} // namespace brinkel::http
