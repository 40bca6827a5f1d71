#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "infrastructure/http/http_request.hpp"
#include "support/result.hpp"

namespace brinkel::http {

// The body of a download as it came, byte for byte.
struct HttpDownload {
    std::uint16_t status = 0;
    std::string bytes;
    bool body_truncated = false; // the request's body limit was passed
};

// Called once per received chunk of a 2xx answer, with the chunk's length and the answer's
// Content-Length read as a decimal number (none when absent or not a number).
using DownloadChunkObserver = std::function<void(std::size_t chunk_length, std::optional<std::uint64_t> content_length)>;

// Fetches one binary body. An answer outside 200-299 comes back with its status and no bytes;
// an AppError means no answer could be had, as with HttpTransport.
class HttpDownloader {
public:
    virtual ~HttpDownloader() = default;
    virtual Result<HttpDownload> download(HttpRequest request, DownloadChunkObserver const& on_chunk) = 0;
};

} // namespace brinkel::http
