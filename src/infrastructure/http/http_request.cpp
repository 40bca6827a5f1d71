/*
 * Builds requests by value: a caller starts from method, URL and authorization, then passes the
 * result through the other functions, moving it along to avoid copies.
 */
#include "infrastructure/http/http_request.hpp"

#include <array>

namespace brinkel::http {

std::string_view http_method_name(HttpMethod method)
{
    // The enumerator's value is the index, so names and enumerators must keep the same order; a
    // value outside the enum makes at() throw.
    return http_method_names.at(static_cast<std::size_t>(method));
}

HttpRequest http_request(HttpMethod method, std::string url, std::optional<std::string> authorization)
{
    HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    request.authorization = std::move(authorization);
    return request;
}

HttpRequest http_request_push_header(HttpRequest request, std::string name, std::string value)
{
    // Appends without looking for the name, so a repeated name is kept twice, in call order.
    request.headers.emplace_back(std::move(name), std::move(value));
    return request;
}

HttpRequest http_request_set_form_body(HttpRequest request, TextPairs pairs)
{
    request.body = FormBody{std::move(pairs)};
    return request;
}

HttpRequest http_request_set_json_body(HttpRequest request, nlohmann::json value)
{
    request.body = JsonBody{std::move(value)};
    return request;
}

} // namespace brinkel::http
