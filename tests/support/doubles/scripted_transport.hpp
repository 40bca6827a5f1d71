#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/http/http_transport.hpp"

namespace brinkel::http {

// A transport for tests: answers with what was queued, in order, and keeps a copy of every
// request it was given. With nothing left it answers INTERNAL, so a test that sends more
// than it scripted fails visibly.
class ScriptedTransport final : public HttpTransport {
public:
    void push(Result<HttpResponse> answer);
    void push_response(std::uint16_t status, std::string body = {},
                       std::optional<std::uint64_t> retry_after_secs = std::nullopt);

    Result<HttpResponse> send(HttpRequest request) override;

    std::vector<HttpRequest> requests() const;
    std::size_t unanswered() const;

private:
    mutable std::mutex mutex_;
    std::deque<Result<HttpResponse>> answers_;
    std::vector<HttpRequest> requests_;
};

} // namespace brinkel::http
