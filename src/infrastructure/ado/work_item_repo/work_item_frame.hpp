#pragma once

// What every request of the work item repository shares.

#include <string>

#include "infrastructure/ado/client.hpp"
#include "support/json/parse_response_body.hpp"

namespace brinkel::ado {

// 403 is a missing work item scope, 404 a missing work item; the rest passes unchanged.
Result<http::HttpResponse> remap_work_item_errors(Result<http::HttpResponse> sent);

// No header beyond the authorisation; the answer body is read up to its limit.
http::HttpRequest work_item_request(http::HttpMethod method, std::string url, std::string authorization);

enum class SendMode : bool { retry, once };

template <json::DeclaredRecord R>
Result<R> send_and_read(AdoClientConfig const& config, http::HttpRequest request, SendMode mode)
{
    auto sent = mode == SendMode::retry ? ado_send_with_retry(config, std::move(request))
                                        : ado_send_once(config, std::move(request));
    auto const response = TRY(remap_work_item_errors(std::move(sent)));
    return json::parse_response_body<R>(response.body);
}

} // namespace brinkel::ado
