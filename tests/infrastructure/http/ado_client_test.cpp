/*
 * Pins down how the Azure DevOps client builds addresses, turns HTTP statuses into errors, retries
 * and reads JSON. The pure functions are checked row by row. The sending functions run against a
 * scripted transport, which hands out queued answers and records the requests, and a recording
 * sleeper, which notes the waits asked of it, so the retry schedule is checked as data. The JSON
 * tests go one layer up and read a small record through the same sending path.
 */
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/ado/client.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "support/json/record.hpp"
#include "support/sleeper.hpp"
#include "tests/support/doubles/recording_sleeper.hpp"
#include "tests/support/doubles/scripted_transport.hpp"

namespace brinkel {

// Failures name the error, not its bytes.
void PrintTo(AppError const& error, std::ostream* out)
{
    *out << app_error_code(error) << " \"" << error.text() << "\"";
    // An absent wait is left out but a wait of zero is printed as "after 0s", since the optional
    // is tested and not its value. That keeps Retry-After 0 apart from no Retry-After in a failure
    // message.
    if (auto const seconds = error.retry_after_secs())
        *out << " after " << *seconds << "s";
    if (error.status() != 0)
        *out << " status " << error.status();
}

} // namespace brinkel

namespace brinkel::ado {
namespace {

using namespace std::chrono_literals;
using http::HttpMethod;
using http::HttpResponse;

struct NamedThing {
    std::string id;
    std::string name;
};

} // namespace
} // namespace brinkel::ado

// A specialization must stand in a namespace that encloses the template, so brinkel::ado is closed
// above and opened again below. It must also come before ado_request_json<NamedThing> is first
// used, or the record would be read through the primary template.
template <>
struct brinkel::json::RecordTraits<brinkel::ado::NamedThing> {
    static constexpr std::string_view name = "NamedThing";
    // Both fields are required: an answer without "name" is a mapping failure that mentions the
    // field, while a member not listed here, such as "extra" in a test below, is passed over.
    static constexpr auto fields = std::tuple{
        field<&brinkel::ado::NamedThing::id>("id", Presence::required),
        field<&brinkel::ado::NamedThing::name>("name", Presence::required),
    };
};

namespace brinkel::ado {
namespace {

std::string base()
{
    return http::service_endpoints().organization_base;
}

TEST(AdoApiUrl, PutsScopePathAndApiVersionTogether)
{
    struct Row {
        std::string_view scope;
        std::string_view path;
        std::string_view after_base;
    };
    // Leading slashes of the path are dropped, so "///_apis/projects" and "_apis/projects" give
    // the same address. The version joins with "?" unless the path already has a query:
    // "a/b?c=1&d=2" ends in "&api-version=7.1". An empty scope or path still leaves its slash in
    // place.
    Row const rows[] = {
        {"contoso", "_apis/projects", "contoso/_apis/projects?api-version=7.1"},
        {"contoso", "///_apis/projects", "contoso/_apis/projects?api-version=7.1"},
        {"contoso", "Fabrikam%20Web/_apis/git/repositories?includeHidden=false",
         "contoso/Fabrikam%20Web/_apis/git/repositories?includeHidden=false&api-version=7.1"},
        {"contoso", "a/b?c=1&d=2", "contoso/a/b?c=1&d=2&api-version=7.1"},
        {"contoso", "", "contoso/?api-version=7.1"},
        {"contoso", "/", "contoso/?api-version=7.1"},
        {"", "x", "/x?api-version=7.1"},
        // Nothing is escaped here: callers encode what they insert.
        {"con toso", "p q", "con toso/p q?api-version=7.1"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.scope) + " | " + std::string(row.path));
        EXPECT_EQ(ado_api_url(row.scope, row.path), base() + std::string(row.after_base));
    }
}

TEST(PercentEncodeSegment, KeepsOnlyUnreservedBytes)
{
    struct Row {
        std::string_view text;
        std::string_view expected;
    };
    // Encoding goes byte by byte, so a two-byte letter becomes two escapes, and "%" itself is
    // escaped, so text that was encoded before would be encoded twice. "." and ".." are escaped
    // although dots are unreserved, because as whole segments they mean the current and the parent
    // directory and would be resolved away. "..." and ".a" have no such meaning and stay.
    Row const rows[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"Fabrikam Web", "Fabrikam%20Web"},
        {"a/b", "a%2Fb"},
        {"\xC3\xA4", "%C3%A4"},
        {"100%", "100%25"},
        {"?#[]@!$&'()*+,;=", "%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
        {"\x7F\x01", "%7F%01"},
        {"", ""},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"...", "..."},
        {".a", ".a"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(percent_encode_segment(row.text), row.expected);
    }
}

using Answer = Result<HttpResponse>;

// Stands for a successful transport exchange, whatever the status: a 503 built here is still an
// HttpResponse, and turning it into an error is the job of the code under test.
HttpResponse response(std::uint16_t code, std::string body, std::optional<std::uint64_t> retry_after_secs = std::nullopt)
{
    HttpResponse out;
    out.status = code;
    out.body = std::move(body);
    out.retry_after_secs = retry_after_secs;
    return out;
}

// The body carries the code, as in "answer 503", so comparing whole answers also shows which of
// the queued ones came back.
Answer status(std::uint16_t code, std::optional<std::uint64_t> retry_after_secs = std::nullopt)
{
    return response(code, "answer " + std::to_string(code), retry_after_secs);
}

Answer failure(AppError error)
{
    return std::unexpected(std::move(error));
}

constexpr std::string_view scopes = "Code(Read & Write), Build(Read & Execute)";

TEST(AdoMapResponseStatus, EachStatusHasItsError)
{
    struct Row {
        std::uint16_t status;
        std::optional<std::uint64_t> retry_after_secs;
        std::optional<AppError> expected; // none: success
    };
    // 203 lies within 2xx but counts as unauthorized, so it has to be decided before the general
    // success range. 409 and 412 share one conflict error. The wait is kept for 429 alone: 503
    // with Retry-After 3 becomes a plain server error. 500 to 599 bound the server errors, and
    // what no rule covers, such as 302 or 600, ends as internal with "HTTP" and the number.
    Row const rows[] = {
        {200, std::nullopt, std::nullopt},
        {201, std::nullopt, std::nullopt},
        {204, std::nullopt, std::nullopt},
        {299, std::nullopt, std::nullopt},
        {203, std::nullopt, AppError(AppErrorKind::ado_unauthorized)},
        {401, std::nullopt, AppError(AppErrorKind::ado_unauthorized)},
        {400, std::nullopt, AppError::ado_bad_request("Azure DevOps")},
        {403, std::nullopt, AppError::ado_forbidden(std::string(scopes))},
        {404, std::nullopt, AppError::ado_not_found("리소스")},
        {409, std::nullopt, AppError::vote_conflict("리소스 상태가 변경되었습니다")},
        {412, std::nullopt, AppError::vote_conflict("리소스 상태가 변경되었습니다")},
        {429, 10, AppError::ado_rate_limited(10)},
        {429, std::nullopt, AppError::ado_rate_limited(std::nullopt)},
        {500, std::nullopt, AppError::ado_server_error(500)},
        {503, 3, AppError::ado_server_error(503)},
        {599, std::nullopt, AppError::ado_server_error(599)},
        {100, std::nullopt, AppError::internal("HTTP 100")},
        {302, std::nullopt, AppError::internal("HTTP 302")},
        {405, std::nullopt, AppError::internal("HTTP 405")},
        {410, std::nullopt, AppError::internal("HTTP 410")},
        {600, std::nullopt, AppError::internal("HTTP 600")},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.status);
        auto answer = response(row.status, "body", row.retry_after_secs);
        // Makes the success rows compare a field other than status and body, so a mapper that
        // rebuilt the answer and lost the token would fail here.
        answer.continuation_token = "next";
        auto const mapped = ado_map_response_status(answer);
        if (!row.expected) {
            ASSERT_TRUE(mapped) << mapped.error().text();
            EXPECT_EQ(*mapped, answer);
        } else {
            ASSERT_FALSE(mapped);
            EXPECT_EQ(mapped.error(), *row.expected);
        }
    }
}

TEST(MapProfileStatus, DiffersOnlyWhereThePatCheckNeedsIt)
{
    struct Row {
        std::uint16_t status;
        std::optional<AppError> expected;
    };
    // Compared with the general mapping, 203 and 401 mean an invalid PAT and 404 names the
    // profile, while 400, 409 and 412 have no meaning of their own and fall through to internal.
    // The 429 row has no wait because the function receives just a status and a body.
    Row const rows[] = {
        {200, std::nullopt},
        {299, std::nullopt},
        {203, AppError(AppErrorKind::auth_pat_invalid)},
        {401, AppError(AppErrorKind::auth_pat_invalid)},
        {403, AppError::ado_forbidden(std::string(scopes))},
        {404, AppError::ado_not_found("프로필")},
        {429, AppError::ado_rate_limited(std::nullopt)},
        {502, AppError::ado_server_error(502)},
        {400, AppError::internal("HTTP 400")},
        {409, AppError::internal("HTTP 409")},
        {412, AppError::internal("HTTP 412")},
        {301, AppError::internal("HTTP 301")},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.status);
        auto const mapped = map_profile_status(row.status, "{\"id\":\"me\"}");
        if (!row.expected) {
            ASSERT_TRUE(mapped) << mapped.error().text();
            EXPECT_EQ(*mapped, "{\"id\":\"me\"}");
        } else {
            ASSERT_FALSE(mapped);
            EXPECT_EQ(mapped.error(), *row.expected);
        }
    }
}

// A client configuration together with the two doubles behind it, which the tests keep hold of to
// queue answers and read back requests and waits. Declaration order matters: config is initialised
// from transport and sleeper, so it must stay below them. The default of 3 retries allows four
// sends in total.
struct Client {
    explicit Client(std::uint32_t max_retries = 3)
        : config{transport, sleeper, max_retries}
    {
    }

    std::shared_ptr<http::ScriptedTransport> transport = std::make_shared<http::ScriptedTransport>();
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    AdoClientConfig config;
};


TEST(AdoSendWithRetry, RetriesThrottlingAndServerErrorsWithBackOff)
{
    // This many seconds does not fit into 64 bits once turned into milliseconds, so the wait has
    // to be compared with the 30-second limit before it is converted.
    constexpr auto max = UINT64_MAX;
    struct Row {
        std::string_view name;
        std::uint32_t max_retries;
        std::vector<Answer> answers;
        std::size_t sends;
        std::vector<std::chrono::milliseconds> waits;
        Answer expected;
    };
    // Retries come on top of the first send, so 3 retries mean up to 4 sends. Without Retry-After
    // the wait doubles from 1 second; with it, the header's value is used, and 0 means no call to
    // the sleeper. A wait above 30 seconds ends the attempts at once: in the last two rows the
    // sixth answer would call for 32 seconds, so there are 6 sends although 7 were allowed, and
    // the 429 error reports those 32 seconds.
    Row const rows[] = {
        {"503 four times", 3, {status(503), status(503), status(503), status(503)}, 4, {1s, 2s, 4s},
         failure(AppError::ado_server_error(503))},
        {"429 with Retry-After 0 then 200", 3, {status(429, 0), status(200)}, 2, {}, status(200)},
        {"Retry-After wins over the back-off", 3, {status(500, 10), status(200)}, 2, {10s}, status(200)},
        {"502 then 200", 3, {status(502), status(200)}, 2, {1s}, status(200)},
        {"429 with Retry-After 10 throughout", 3, {status(429, 10), status(429, 10), status(429, 10), status(429, 10)}, 4,
         {10s, 10s, 10s}, failure(AppError::ado_rate_limited(10))},
        {"last 429 without Retry-After", 1, {status(429, 2), status(429)}, 2, {2s}, failure(AppError::ado_rate_limited(std::nullopt))},
        {"401 is not retried", 3, {status(401)}, 1, {}, failure(AppError(AppErrorKind::ado_unauthorized))},
        {"403 is not retried", 3, {status(403)}, 1, {}, failure(AppError::ado_forbidden(std::string(scopes)))},
        {"404 is not retried", 3, {status(404)}, 1, {}, failure(AppError::ado_not_found("리소스"))},
        {"409 is not retried", 3, {status(409)}, 1, {}, failure(AppError::vote_conflict("리소스 상태가 변경되었습니다"))},
        {"203 is not retried", 3, {status(203)}, 1, {}, failure(AppError(AppErrorKind::ado_unauthorized))},
        {"no retries allowed", 0, {status(429, 5)}, 1, {}, failure(AppError::ado_rate_limited(5))},
        {"transport failure on the second send", 3, {status(503), failure(AppError(AppErrorKind::network_offline))}, 2, {1s},
         failure(AppError(AppErrorKind::network_offline))},
        {"transport failure is never retried", 3, {failure(AppError::internal("reset"))}, 1, {},
         failure(AppError::internal("reset"))},
        {"a wait of exactly 30 seconds is slept", 3, {status(503, 30), status(200)}, 2, {30s}, status(200)},
        {"a longer wait is answered at once", 3, {status(429, 31)}, 1, {}, failure(AppError::ado_rate_limited(31))},
        {"a longer wait on a server error stays a server error", 3, {status(503, 3600)}, 1, {},
         failure(AppError::ado_server_error(503))},
        {"503 with Retry-After 60", 3, {status(503, 60)}, 1, {}, failure(AppError::ado_server_error(503))},
        {"a long wait after a slept one", 3, {status(502, 5), status(500, 31)}, 2, {5s},
         failure(AppError::ado_server_error(500))},
        {"the largest wait does not overflow", 3, {status(429, max)}, 1, {}, failure(AppError::ado_rate_limited(max))},
        {"back-off past 30 seconds stops", 6,
         {status(500), status(500), status(500), status(500), status(500), status(500)}, 6, {1s, 2s, 4s, 8s, 16s},
         failure(AppError::ado_server_error(500))},
        {"back-off past 30 seconds on 429 stays rate limited", 6,
         {status(429), status(429), status(429), status(429), status(429), status(429)}, 6, {1s, 2s, 4s, 8s, 16s},
         failure(AppError::ado_rate_limited(32))},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Client client(row.max_retries);
        for (auto const& answer : row.answers)
            client.transport->push(answer);
        auto const result = ado_send_with_retry(client.config, http::http_request(HttpMethod::get, "http://127.0.0.1/x", std::nullopt));
        EXPECT_EQ(client.transport->requests().size(), row.sends);
        EXPECT_EQ(client.sleeper->requests(), row.waits);
        // Stops the test on a mismatch, since the branches below read the value or the error of
        // both sides and need them to agree.
        ASSERT_EQ(result.has_value(), row.expected.has_value());
        if (result)
            EXPECT_EQ(*result, *row.expected);
        else
            EXPECT_EQ(result.error(), row.expected.error());
    }
}

TEST(AdoSendWithRetry, EveryAttemptSendsTheSameRequest)
{
    Client client;
    client.transport->push(status(503));
    client.transport->push(status(429));
    client.transport->push(status(201));
    auto request = http::http_request(HttpMethod::post, "http://127.0.0.1/threads", "Bearer not-a-real-token");
    request = http::http_request_push_header(std::move(request), "Accept", "application/json");
    request = http::http_request_set_json_body(std::move(request), {{"comments", {{{"content", "hi"}}}}});
    request.max_body_bytes = 1024;
    // Copied once the request is complete, body limit included, and before it is moved away below.
    // The recorded attempts are compared with this copy.
    auto const sent = request;

    auto const result = ado_send_with_retry(client.config, std::move(request));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 201);
    auto const requests = client.transport->requests();
    ASSERT_EQ(requests.size(), 3u);
    // A plain truth check: on failure it prints the expression and not the two requests with their
    // headers.
    for (auto const& attempt : requests)
        EXPECT_TRUE(attempt == sent);
}

TEST(AdoSendOnce, SendsOnceWhateverTheAnswer)
{
    struct Row {
        Answer answer;
        Answer expected;
    };
    Row const rows[] = {
        {status(503), failure(AppError::ado_server_error(503))},
        {status(429, 1), failure(AppError::ado_rate_limited(1))},
        {status(200), status(200)},
        {failure(AppError(AppErrorKind::network_offline)), failure(AppError(AppErrorKind::network_offline))},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.answer ? std::to_string(row.answer->status) : "transport failure");
        Client client;
        client.transport->push(row.answer);
        // A spare answer that must stay unused. If the function did retry, the second send would
        // succeed, and both the request count and the result would give it away.
        client.transport->push(status(200));
        auto const result = ado_send_once(client.config, http::http_request(HttpMethod::post, "http://127.0.0.1/vote", std::nullopt));
        EXPECT_EQ(client.transport->requests().size(), 1u);
        EXPECT_TRUE(client.sleeper->requests().empty());
        ASSERT_EQ(result.has_value(), row.expected.has_value());
        if (result)
            EXPECT_EQ(*result, *row.expected);
        else
            EXPECT_EQ(result.error(), row.expected.error());
    }
}

TEST(AdoRequestJson, SendsAJsonGetAndReadsTheRecord)
{
    Client client;
    // The member "extra" is unknown to the record and must not make the reading fail, so the
    // service may add fields.
    client.transport->push(response(200, R"({"id":"1","name":"Fabrikam","extra":true})"));
    auto const thing = ado_request_json<NamedThing>(client.config, "http://127.0.0.1/thing", "Basic not-a-real-token");
    ASSERT_TRUE(thing) << thing.error().text();
    EXPECT_EQ(thing->id, "1");
    EXPECT_EQ(thing->name, "Fabrikam");

    auto const requests = client.transport->requests();
    // Has to be an ASSERT, as the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, HttpMethod::get);
    EXPECT_EQ(requests[0].url, "http://127.0.0.1/thing");
    EXPECT_TRUE(requests[0].authorization == std::optional<std::string>("Basic not-a-real-token"));
    EXPECT_EQ(requests[0].headers, (http::TextPairs{{"Accept", "application/json"}}));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(requests[0].body));
    EXPECT_FALSE(requests[0].max_body_bytes);
}

TEST(AdoRequestJson, UnreadableAnswersAreMappingFailures)
{
    struct Row {
        std::string_view name;
        std::vector<Answer> answers;
        AppErrorKind kind;
        std::string_view mentions;
    };
    // Reading starts after the status has been judged and the retries are used up: the 404 row
    // keeps its own error although its body is not JSON either, and the four 503 answers are one
    // send plus the default 3 retries, with Retry-After 0 so that no wait is asked for.
    Row const rows[] = {
        {"an HTML page", {response(200, "<html><body>Sign in</body></html>")}, AppErrorKind::mapping_failed,
         "line 1"},
        {"a missing field", {response(200, R"({"id":"1"})")}, AppErrorKind::mapping_failed, "`name`"},
        {"an error status is not read", {status(404)}, AppErrorKind::ado_not_found, ""},
        {"retried before reading", {status(503, 0), status(503, 0), status(503, 0), status(503, 0)}, AppErrorKind::ado_server_error,
         ""},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Client client;
        for (auto const& answer : row.answers)
            client.transport->push(answer);
        auto const thing = ado_request_json<NamedThing>(client.config, "http://127.0.0.1/thing", "Basic x");
        ASSERT_FALSE(thing);
        EXPECT_EQ(thing.error().kind(), row.kind);
        // An empty text is found at position 0, so rows that mention nothing pass here and are
        // judged by their kind.
        EXPECT_NE(thing.error().text().find(row.mentions), std::string_view::npos) << thing.error().text();
        // Shows that the retries took place: an answer left in the queue would mean the client
        // gave up early.
        EXPECT_EQ(client.transport->unanswered(), 0u);
    }
}

} // namespace
} // namespace brinkel::ado
