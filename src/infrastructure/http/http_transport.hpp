#pragma once

#include "infrastructure/http/http_request.hpp"
#include "infrastructure/http/http_response.hpp"
#include "support/result.hpp"

namespace brinkel::http {

// Sends one request. Every response is an answer, whatever its status; an AppError means
// none could be had: NETWORK_OFFLINE for a time-out or a failed connection, else INTERNAL.
// Shared by all tasks at once, so implementations keep no per-request state.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual Result<HttpResponse> send(HttpRequest request) = 0;
};

} // namespace brinkel::http
