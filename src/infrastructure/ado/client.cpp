/*
 * Builds service URLs, sends requests once or with retries, and turns HTTP statuses into results.
 * A status is looked up in a table that yields an Outcome, and error_for turns the outcome into an
 * AppError; the profile check has its own table but shares that last step. The retry loop looks at
 * the raw status first and maps it only when it stops, so the caller gets the error of the last
 * answer. Transport failures bypass the mapping and return as they came.
 */
#include "infrastructure/ado/client.hpp"

#include <array>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "infrastructure/http/service_endpoints.hpp"
#include "support/percent_encoding.hpp"

namespace brinkel::ado {
namespace {

// The pairs that differ only in detail, such as the two for rate limiting, let both tables share
// error_for and still give different errors.
enum class Outcome : std::uint8_t {
    success,
    unauthorized,
    pat_invalid,
    bad_request,
    forbidden,
    resource_not_found,
    profile_not_found,
    conflict,
    rate_limited_with_wait,
    rate_limited_without_wait,
    server_error,
};

struct StatusRow {
    std::uint16_t low;
    std::uint16_t high;
    Outcome outcome;
};

// The first row that holds the status decides; a status in no row is INTERNAL.
constexpr std::array<StatusRow, 10> response_rows{{
    {203, 203, Outcome::unauthorized},
    {200, 299, Outcome::success},
    {401, 401, Outcome::unauthorized},
    {400, 400, Outcome::bad_request},
    {403, 403, Outcome::forbidden},
    {404, 404, Outcome::resource_not_found},
    {409, 409, Outcome::conflict},
    {412, 412, Outcome::conflict},
    {429, 429, Outcome::rate_limited_with_wait},
    {500, 599, Outcome::server_error},
}};

// 400, 409 and 412 have no row here, so unlike in response_rows they end as internal errors, for
// example "HTTP 400".
constexpr std::array<StatusRow, 7> profile_rows{{
    {203, 203, Outcome::pat_invalid},
    {200, 299, Outcome::success},
    {401, 401, Outcome::pat_invalid},
    {403, 403, Outcome::forbidden},
    {404, 404, Outcome::profile_not_found},
    {429, 429, Outcome::rate_limited_without_wait},
    {500, 599, Outcome::server_error},
}};

constexpr std::string_view required_scopes = "Code(Read & Write), Build(Read & Execute)";

template <std::size_t N>
std::optional<Outcome> outcome_for(std::array<StatusRow, N> const& rows, std::uint16_t status)
{
    for (auto const& row : rows)
        if (status >= row.low && status <= row.high)
            return row.outcome;
    return std::nullopt;
}

AppError error_for(std::optional<Outcome> outcome, std::uint16_t status, std::optional<std::uint64_t> retry_after_secs)
{
    if (!outcome)
        return AppError::internal(fmt::format("HTTP {}", status));
    switch (*outcome) {
    case Outcome::unauthorized:
        return AppError(AppErrorKind::ado_unauthorized);
    case Outcome::pat_invalid:
        return AppError(AppErrorKind::auth_pat_invalid);
    case Outcome::bad_request:
        return AppError::ado_bad_request("Azure DevOps");
    case Outcome::forbidden:
        return AppError::ado_forbidden(std::string(required_scopes));
    case Outcome::resource_not_found:
        return AppError::ado_not_found("리소스");
    case Outcome::profile_not_found:
        return AppError::ado_not_found("프로필");
    case Outcome::conflict:
        return AppError::vote_conflict("리소스 상태가 변경되었습니다");
    case Outcome::rate_limited_with_wait:
        return AppError::ado_rate_limited(retry_after_secs);
    case Outcome::rate_limited_without_wait:
        return AppError::ado_rate_limited(std::nullopt);
    case Outcome::server_error:
        return AppError::ado_server_error(status);
    // Both callers return on success before they come here; if it did arrive, it would fall
    // through to the internal error below.
    case Outcome::success:
        break;
    }
    return AppError::internal(fmt::format("HTTP {}", status));
}

bool is_retryable(std::uint16_t status)
{
    return status == 429 || (status >= 500 && status <= 599);
}

// The service's Retry-After, else 2 to the power of the retry count, saturating.
std::uint64_t retry_wait_secs(std::optional<std::uint64_t> retry_after_secs, std::uint32_t retry_count)
{
    if (retry_after_secs)
        return *retry_after_secs;
    // Shifting a 64-bit value by 64 or more is undefined, so the largest value stands in. Below
    // that, counts 0, 1 and 2 give 1, 2 and 4 seconds.
    if (retry_count >= 64)
        return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t{1} << retry_count;
}

} // namespace

std::string ado_api_url(std::string_view scope, std::string_view path)
{
    // The format below puts its own slash between scope and path. The base is joined to the scope
    // directly, so it must end with a slash itself.
    while (path.starts_with('/'))
        path.remove_prefix(1);
    // A path that already has a query, such as "/_apis/x?a=1", gets "&api-version=7.1"; one
    // without gets "?api-version=7.1".
    char const separator = path.find('?') == std::string_view::npos ? '?' : '&';
    return fmt::format("{}{}/{}{}api-version={}", http::service_endpoints().organization_base, scope, path, separator,
                       api_version);
}

std::string percent_encode_segment(std::string_view text)
{
    // A lone "." or ".." would be taken away as a dot segment and address another resource.
    if (text == ".")
        return "%2E";
    if (text == "..")
        return "%2E%2E";
    return percent_encode(text, unreserved_bytes);
}

Result<http::HttpResponse> ado_map_response_status(http::HttpResponse response)
{
    auto const outcome = outcome_for(response_rows, response.status);
    // An empty optional never equals success, so a status in no row takes the error path too.
    if (outcome == Outcome::success)
        return response;
    return std::unexpected(error_for(outcome, response.status, response.retry_after_secs));
}

Result<std::string> map_profile_status(std::uint16_t status, std::string body)
{
    auto const outcome = outcome_for(profile_rows, status);
    if (outcome == Outcome::success)
        return body;
    // No wait is passed on, in line with the profile table's outcome for 429.
    return std::unexpected(error_for(outcome, status, std::nullopt));
}

Result<http::HttpResponse> ado_send_once(AdoClientConfig const& config, http::HttpRequest request)
{
    // A GET changes nothing, so it may keep a kept-alive connection and libcurl's resend.
    if (request.method != http::HttpMethod::get)
        request.delivery = http::Delivery::at_most_once;
    auto response = TRY(config.transport->send(std::move(request)));
    return ado_map_response_status(std::move(response));
}

Result<http::HttpResponse> ado_send_with_retry(AdoClientConfig const& config, http::HttpRequest request)
{
    for (std::uint32_t retry_count = 0;; ++retry_count) {
        // The request is passed without a move because the next round needs it again.
        auto response = TRY(config.transport->send(request));
        // The count is tested before any wait, so nothing is slept after the final answer. With
        // max_retries at 3 there are up to four sends and, without Retry-After, waits of 1, 2 and
        // 4 seconds.
        if (!is_retryable(response.status) || retry_count >= config.max_retries)
            return ado_map_response_status(std::move(response));
        auto const wait = retry_wait_secs(response.retry_after_secs, retry_count);
        // 30 seconds are still slept, 31 are not. The doubling alone passes the cap at retry count
        // 5, with 32 seconds.
        if (wait > longest_retry_wait_secs) {
            // The cap only ends the retries early: a server error stays a server error.
            if (response.status != 429)
                return ado_map_response_status(std::move(response));
            // Reports the computed wait, so the error has a number even when the answer had no
            // Retry-After.
            return std::unexpected(AppError::ado_rate_limited(wait));
        }
        // A Retry-After of 0 re-sends at once. The cap above also keeps the value small enough for
        // the conversion to seconds.
        if (wait > 0)
            config.sleeper->sleep(std::chrono::seconds(wait));
    }
}

http::HttpRequest ado_json_get_request(std::string url, std::string authorization)
{
    auto request = http::http_request(http::HttpMethod::get, std::move(url), std::move(authorization));
    return http::http_request_push_header(std::move(request), "Accept", "application/json");
}

} // namespace brinkel::ado
