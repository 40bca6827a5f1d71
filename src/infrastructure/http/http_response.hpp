#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brinkel::http {

// Whatever came back, any status; judging the status is the caller's business.
struct HttpResponse {
    std::uint16_t status = 0;
    std::string body; // lossy UTF-8: invalid bytes are U+FFFD
    // Only with a body limit: bytes were dropped, replaced or cut back.
    bool body_truncated = false;
    std::optional<std::uint64_t> retry_after_secs;
    std::optional<std::string> continuation_token; // x-ms-continuationtoken, the paging token

    bool operator==(HttpResponse const&) const = default;
};

} // namespace brinkel::http
