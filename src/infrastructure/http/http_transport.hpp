#pragma once

#include "infrastructure/http/http_request.hpp"
#include "infrastructure/http/http_response.hpp"
#include "support/result.hpp"

namespace brinkel::http {

// Sends one request. Every response is an answer, whatever its status; an AppError means
// none could be had: NETWORK_OFFLINE when the request never left (no connection) or a
// repeatable one timed out; WRITE_OUTCOME_UNKNOWN when an at-most-once request was written
// and no answer came (empty reply, reset, time-out), since the service may have acted on it;
// else INTERNAL.
// Shared by all tasks at once, so implementations keep no per-request state.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual Result<HttpResponse> send(HttpRequest request) = 0;
};

} // namespace brinkel::http
