/*
 * Checks a request's headers and flattens its typed body into text, so that later code has only
 * plain strings to send. Caller headers are taken first, then the body with its default type, then
 * the authorization value. The first failure ends the work and no partial request is returned.
 */
#include "infrastructure/http/wire_request.hpp"

#include <fmt/format.h>

#include "infrastructure/http/form_encoding.hpp"
#include "infrastructure/http/header_rules.hpp"

namespace brinkel::http {
namespace {

// The name is checked first, so the second message can quote a name already known to be a valid
// token.
Status check_header(std::string_view name, std::string_view value)
{
    if (!is_valid_header_name(name))
        return std::unexpected(AppError::internal("invalid HTTP header name"));
    if (!is_valid_header_value(value))
        return std::unexpected(AppError::internal(fmt::format("invalid value for HTTP header {}", name)));
    return {};
}

bool carries_content_type(TextPairs const& headers)
{
    for (auto const& header : headers)
        if (header_name_equals(header.first, "Content-Type"))
            return true;
    return false;
}

struct EncodedBody {
    std::string text;
    // A view is enough because it only ever refers to string literals.
    std::string_view content_type;
};

// An empty optional means the request has no body, which is different from a form or JSON body
// whose text is empty.
Result<std::optional<EncodedBody>> encode_body(HttpBody const& body)
{
    if (auto const* form = std::get_if<FormBody>(&body))
        return EncodedBody{form_urlencode(form->pairs), "application/x-www-form-urlencoded"};
    if (auto const* json = std::get_if<JsonBody>(&body)) {
        // dump() throws when a string in the value is not valid UTF-8; that becomes an ordinary
        // error here.
        try {
            return EncodedBody{json->value.dump(), "application/json"};
        } catch (nlohmann::json::exception const& e) {
            return std::unexpected(AppError::internal(fmt::format("request body: {}", e.what())));
        }
    }
    return std::optional<EncodedBody>{};
}

} // namespace

Result<WireRequest> prepare_wire_request(HttpRequest request)
{
    WireRequest wire;
    wire.method = http_method_name(request.method);
    wire.url = std::move(request.url);
    for (auto& [name, value] : request.headers) {
        // Must come before the moves below, since it reads the same strings.
        TRY(check_header(name, value));
        wire.headers.emplace_back(std::move(name), std::move(value));
    }
    // Looked up before the body is encoded, so a Content-Type from the caller wins over the body's
    // default and is not sent twice.
    wire.has_content_type = carries_content_type(wire.headers);

    auto encoded = TRY(encode_body(request.body));
    if (encoded) {
        if (!wire.has_content_type) {
            wire.headers.emplace_back("Content-Type", std::string(encoded->content_type));
            wire.has_content_type = true;
        }
        wire.body = std::move(encoded->text);
    }

    if (request.authorization) {
        // Held apart from the caller's headers, this value has not passed the loop above and needs
        // the same check.
        TRY(check_header("Authorization", *request.authorization));
        wire.headers.emplace_back("Authorization", std::move(*request.authorization));
    }
    return wire;
}

} // namespace brinkel::http
