/*
 * Puts together the address and headers of build reads and sends them with retries. The scope is
 * encoded once and then used as it stands, so its parts must not be encoded again.
 */
#include "infrastructure/ado/builds/build_requests.hpp"

#include <fmt/format.h>

namespace brinkel::ado {

EncodedBuildScope encode_build_scope(std::string_view org, std::string_view project)
{
    return {percent_encode_segment(org), percent_encode_segment(project)};
}

std::string build_api_url(EncodedBuildScope const& scope, std::string_view path)
{
    return ado_api_url(scope.org, fmt::format("{}{}", scope.project, path));
}

Result<http::HttpResponse> send_build_get(AdoClientConfig const& config, RequestAuthorizer& authorizer,
                                          std::string_view org, EncodedBuildScope const& scope, BuildGet get)
{
    // Comes first, so that a failed sign-in returns before a request is made.
    auto header = TRY(authorizer.auth_authorization_header(org));
    std::string url = build_api_url(scope, get.path);
    // Joined with "&" because the address already has its query by now.
    if (get.continuation_token)
        url += fmt::format("&continuationToken={}", percent_encode_segment(*get.continuation_token));
    auto request = http::http_request(http::HttpMethod::get, std::move(url), std::move(header));
    request = http::http_request_push_header(std::move(request), "Accept", std::string(get.accept));
    // Left unset, this passes on no limit of the caller's own.
    request.max_body_bytes = get.max_body_bytes;
    return ado_send_with_retry(config, std::move(request));
}

} // namespace brinkel::ado
