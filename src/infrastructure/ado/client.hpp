#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "infrastructure/http/http_transport.hpp"
#include "support/json/parse_response_body.hpp"
#include "support/result.hpp"
#include "support/sleeper.hpp"

namespace brinkel::ado {

inline constexpr std::string_view api_version = "7.1";

// A single retry wait longer than one request may take is not slept, so that a command
// does not hang for minutes: a 429 is answered at once as ADO_RATE_LIMITED with the
// seconds, a 5xx as the server error it is.
inline constexpr std::uint64_t longest_retry_wait_secs = 30;

// One per repository, shared by all its requests.
struct AdoClientConfig {
    std::shared_ptr<http::HttpTransport> transport;
    std::shared_ptr<Sleeper> sleeper;
    std::uint32_t max_retries = 3; // re-sends after the first send
};

// The organisation service base, the scope, "/", the path without its leading slashes,
// then "?" or "&" and "api-version=7.1". Nothing is encoded here: callers encode what
// they insert.
std::string ado_api_url(std::string_view scope, std::string_view path);

// Every byte but the RFC 3986 unreserved characters as upper-case %XX, "/" included; a lone
// "." or ".." is encoded whole.
std::string percent_encode_segment(std::string_view text);

// The response itself for 200 to 299 but 203; otherwise its error, the body dropped.
Result<http::HttpResponse> ado_map_response_status(http::HttpResponse response);

// The status mapping of the personal access token check: the body on success.
Result<std::string> map_profile_status(std::uint16_t status, std::string body);

// One attempt; for writes that must not happen twice. Every method but GET goes at most once
// through the transport too, so an answer lost after sending is WRITE_OUTCOME_UNKNOWN.
Result<http::HttpResponse> ado_send_once(AdoClientConfig const& config, http::HttpRequest request);

// Re-sends the same request after 429 and 5xx answers, at most max_retries times, waiting
// the answer's Retry-After seconds or else 1, 2, 4 … seconds. A transport failure ends it
// at once.
Result<http::HttpResponse> ado_send_with_retry(AdoClientConfig const& config, http::HttpRequest request);

// GET with "Accept: application/json".
http::HttpRequest ado_json_get_request(std::string url, std::string authorization);

// GET the URL with retry and read the answer into R; an unreadable body is MAPPING_FAILED.
template <json::DeclaredRecord R>
Result<R> ado_request_json(AdoClientConfig const& config, std::string url, std::string authorization)
{
    auto response = TRY(ado_send_with_retry(config, ado_json_get_request(std::move(url), std::move(authorization))));
    return json::parse_response_body<R>(response.body);
}

} // namespace brinkel::ado
