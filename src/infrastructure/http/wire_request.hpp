#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "infrastructure/http/http_request.hpp"
#include "support/result.hpp"

namespace brinkel::http {

// A request checked and turned into what goes on the wire, before any HTTP client sees it.
struct WireRequest {
    std::string_view method;
    std::string url;
    TextPairs headers; // the caller's, then Content-Type when the body set it, then Authorization
    std::optional<std::string> body;
    bool has_content_type = false;
};

// A header name that is no HTTP token, a value with a control byte, or a JSON body that
// does not serialise fails with INTERNAL; the texts never quote a header value.
Result<WireRequest> prepare_wire_request(HttpRequest request);

} // namespace brinkel::http
