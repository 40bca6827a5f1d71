#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brinkel::http {

// Reads the header lines of a response as they arrive. A status line starts a new head,
// so after followed redirects only the final response counts.
class ResponseHeadReader {
public:
    // One raw line, its CRLF included or not.
    void line(std::string_view raw);

    // The first retry-after, when it is plain whole seconds.
    std::optional<std::uint64_t> retry_after_secs() const;
    // The first x-ms-continuationtoken, when it is visible ASCII text.
    std::optional<std::string> continuation_token() const;

private:
    std::optional<std::string> retry_after_;
    std::optional<std::string> continuation_token_;
};

} // namespace brinkel::http
