#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/enum_count.hpp"

namespace brinkel::http {

enum class HttpMethod : std::uint8_t {
    get,
    post,
    put,
    patch,
    delete_, // "delete" is a keyword
};

inline constexpr std::array<std::string_view, 5> http_method_names{"GET", "POST", "PUT", "PATCH", "DELETE"};
static_assert(http_method_names.size() == enumerator_count<HttpMethod>);

// "GET", "POST", "PUT", "PATCH" or "DELETE".
std::string_view http_method_name(HttpMethod method);

using TextPairs = std::vector<std::pair<std::string, std::string>>;

// Sent as its compact text, object members in ascending key order.
struct JsonBody {
    nlohmann::json value;

    bool operator==(JsonBody const&) const = default;
};

// Sent as application/x-www-form-urlencoded, pairs in list order.
struct FormBody {
    TextPairs pairs;

    bool operator==(FormBody const&) const = default;
};

using HttpBody = std::variant<std::monostate, JsonBody, FormBody>;

// Whether a layer below the caller may send the request again: libcurl resends a request
// whose kept-alive connection died before any answer byte, which would repeat a write.
enum class Delivery : std::uint8_t {
    repeatable,
    at_most_once, // a fresh connection, no redirect followed; an unanswered send is WRITE_OUTCOME_UNKNOWN
};

// One request as the caller describes it. `authorization` is the whole header value
// ("Bearer …", "Basic …"): it is a secret and is never written into a text of ours.
struct HttpRequest {
    HttpMethod method = HttpMethod::get;
    std::string url; // absolute, query included; sent unchanged
    TextPairs headers;
    std::optional<std::string> authorization;
    HttpBody body;
    // The most body bytes the caller wants kept; none means the whole body.
    std::optional<std::size_t> max_body_bytes;
    // Replaces the transport's own time-out for the whole exchange.
    std::optional<std::chrono::milliseconds> total_timeout;
    Delivery delivery = Delivery::repeatable;

    bool operator==(HttpRequest const&) const = default;
};

// The method, the URL and the authorization; no extra headers, no body, no limit.
HttpRequest http_request(HttpMethod method, std::string url, std::optional<std::string> authorization);

// Each takes the request by value and gives it back changed, so calls chain.
HttpRequest http_request_push_header(HttpRequest request, std::string name, std::string value);
HttpRequest http_request_set_form_body(HttpRequest request, TextPairs pairs);
HttpRequest http_request_set_json_body(HttpRequest request, nlohmann::json value);

} // namespace brinkel::http
