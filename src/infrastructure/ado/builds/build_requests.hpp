#pragma once

// The request frame every build repository operation follows: a fresh authorisation
// header per request, the organisation and project percent-encoded, the path beginning
// with the project.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "infrastructure/ado/client.hpp"
#include "infrastructure/ado/request_authorizer.hpp"
#include "support/json/parse_response_body.hpp"

namespace brinkel::ado {

struct EncodedBuildScope {
    std::string org;
    std::string project;
};

EncodedBuildScope encode_build_scope(std::string_view org, std::string_view project);

struct BuildGet {
    BuildGet(std::string path_in) : path(std::move(path_in)) { }

    std::string path; // after the encoded project, such as "/_apis/build/builds"
    std::string_view accept = "application/json";
    std::optional<std::size_t> max_body_bytes;
    std::optional<std::string> continuation_token; // appended after the api-version
};

// The address of a request: the scope's project, then `path`.
std::string build_api_url(EncodedBuildScope const& scope, std::string_view path);

// `org` is the organisation as the caller gave it: the sign-in knows it by that name.
Result<http::HttpResponse> send_build_get(AdoClientConfig const& config, RequestAuthorizer& authorizer,
                                          std::string_view org, EncodedBuildScope const& scope, BuildGet get);

template <json::DeclaredRecord R>
Result<R> get_build_json(AdoClientConfig const& config, RequestAuthorizer& authorizer, std::string_view org,
                         EncodedBuildScope const& scope, BuildGet get)
{
    auto response = TRY(send_build_get(config, authorizer, org, scope, std::move(get)));
    return json::parse_response_body<R>(response.body);
}

} // namespace brinkel::ado
