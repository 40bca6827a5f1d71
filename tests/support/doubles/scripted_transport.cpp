/*
 * Plays back queued answers first in, first out, and keeps each request as it is sent.
 * push_response() builds a response and queues it through push(); send() takes the front answer,
 * and unanswered() tells how many are left for the test to check.
 */
#include "tests/support/doubles/scripted_transport.hpp"

namespace brinkel::http {

void ScriptedTransport::push(Result<HttpResponse> answer)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

void ScriptedTransport::push_response(std::uint16_t status, std::string body, std::optional<std::uint64_t> retry_after_secs)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.retry_after_secs = retry_after_secs;
    push(std::move(response));
}

Result<HttpResponse> ScriptedTransport::send(HttpRequest request)
{
    std::lock_guard lock(mutex_);
    // Kept before the queue is checked, so a request that finds no answer still shows in
    // requests().
    requests_.push_back(std::move(request));
    if (answers_.empty())
        return std::unexpected(AppError::internal("scripted transport: no answer left"));
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

std::vector<HttpRequest> ScriptedTransport::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t ScriptedTransport::unanswered() const
{
    std::lock_guard lock(mutex_);
    return answers_.size();
}

} // namespace brinkel::http
