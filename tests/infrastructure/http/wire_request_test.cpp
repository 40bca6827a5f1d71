/*
 * Follows a request from form encoding through the build helpers to prepare_wire_request, which
 * yields the method text, an ordered header list and an optional body, or else an error. The
 * helpers return the changed request, so a test can chain them with moves or derive many rows from
 * one const base.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "infrastructure/http/form_encoding.hpp"
#include "infrastructure/http/http_request.hpp"
#include "infrastructure/http/wire_request.hpp"

namespace brinkel::http {
namespace {

constexpr std::string_view secret_authorization = "Bearer not-a-real-token";

TEST(FormEncoding, SerialisesLikeBrowserForms)
{
    struct Row {
        std::string_view name;
        TextPairs pairs;
        std::string expected;
    };
    // A space turns into a plus, so a literal plus has to become %2B to stay distinct: "a b/c+d"
    // gives "a+b%2Fc%2Bd". The tilde is escaped here, although general URL encoding leaves it
    // alone. Non-ASCII text is escaped byte by byte, so the three-byte euro sign gives three
    // escapes. An empty pair still writes its equals sign.
    Row const rows[] = {
        {"empty list", {}, ""},
        {"ordered pairs", {{"grant_type", "refresh_token"}, {"client_id", "abc"}}, "grant_type=refresh_token&client_id=abc"},
        {"space and reserved", {{"scope", "a b/c+d&e=f"}}, "scope=a+b%2Fc%2Bd%26e%3Df"},
        {"kept punctuation", {{"k", "*-._~!"}}, "k=*-._%7E%21"},
        {"multi-byte text", {{"\xC3\xA4", "\xE2\x82\xAC"}}, "%C3%A4=%E2%82%AC"},
        {"empty key and value", {{"", ""}, {"a", ""}}, "=&a="},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(form_urlencode(row.pairs), row.expected);
    }
}

TEST(RequestHelpers, BuildAndChain)
{
    auto request = http_request(HttpMethod::post, "https://example.test/a?b=c", std::string(secret_authorization));
    EXPECT_TRUE(request.headers.empty());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(request.body));
    EXPECT_FALSE(request.max_body_bytes);

    request = http_request_push_header(std::move(request), "Accept", "application/json");
    request = http_request_push_header(std::move(request), "X-Second", "2");
    request = http_request_set_json_body(std::move(request), nlohmann::json{{"a", 1}});
    // The request holds one body at a time, so this replaces the JSON body set just before.
    request = http_request_set_form_body(std::move(request), {{"k", "v"}});

    EXPECT_EQ(request.headers, (TextPairs{{"Accept", "application/json"}, {"X-Second", "2"}}));
    // get_if returns null when the variant holds another alternative, hence the assertion before
    // the pointer is used.
    auto const* form = std::get_if<FormBody>(&request.body);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->pairs, (TextPairs{{"k", "v"}}));
    EXPECT_EQ(request.url, "https://example.test/a?b=c");
}

TEST(WireRequest, BodySetsContentTypeUnlessTheCallerDid)
{
    struct Row {
        std::string_view name;
        HttpRequest request;
        TextPairs headers;
        std::optional<std::string> body;
    };
    auto const base = http_request(HttpMethod::post, "http://127.0.0.1/x", std::nullopt);
    // The JSON object lists "b" first but is written with "a" first, because nlohmann's default
    // object type sorts its keys. A JSON null is still a body, the text "null", unlike a request
    // with no body at all. The caller's lower-case content-type must be recognised regardless of
    // case, or a second one would be added.
    Row const rows[] = {
        {"no body", base, {}, std::nullopt},
        {"json body, compact with sorted keys",
         http_request_set_json_body(base, nlohmann::json{{"b", {true, nullptr}}, {"a", 1.5}, {"c", "\xC3\xA4"}}),
         {{"Content-Type", "application/json"}},
         R"({"a":1.5,"b":[true,null],"c":"ä"})"},
        {"json null body", http_request_set_json_body(base, nullptr), {{"Content-Type", "application/json"}}, "null"},
        {"form body", http_request_set_form_body(base, {{"a", "1 2"}}),
         {{"Content-Type", "application/x-www-form-urlencoded"}}, "a=1+2"},
        {"caller's content type stays",
         http_request_set_json_body(http_request_push_header(base, "content-type", "application/json-patch+json"),
                                    nlohmann::json::array()),
         {{"content-type", "application/json-patch+json"}}, "[]"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto wire = prepare_wire_request(row.request);
        ASSERT_TRUE(wire) << wire.error().text();
        EXPECT_EQ(wire->method, "POST");
        EXPECT_EQ(wire->headers, row.headers);
        EXPECT_EQ(wire->body, row.body);
        // This shortcut holds because the only header expected in this table is a content type; a
        // row with some other header would break it.
        EXPECT_EQ(wire->has_content_type, !row.headers.empty());
    }
}

TEST(WireRequest, HeadersKeepTheirOrderAndAuthorizationComesLast)
{
    // The authorization is given first, at construction, yet must come out after the caller's
    // headers and the added content type.
    auto request = http_request(HttpMethod::patch, "http://127.0.0.1/x", std::string(secret_authorization));
    request = http_request_push_header(std::move(request), "Accept", "application/json");
    request = http_request_push_header(std::move(request), "X-Empty", "");
    request = http_request_set_json_body(std::move(request), nlohmann::json::object());
    auto const wire = prepare_wire_request(std::move(request));
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->method, "PATCH");
    // Stops the test before the indexing below could run past the end of the list.
    ASSERT_EQ(wire->headers.size(), 4u);
    EXPECT_EQ(wire->headers[0].first, "Accept");
    EXPECT_EQ(wire->headers[1].first, "X-Empty");
    EXPECT_EQ(wire->headers[2].first, "Content-Type");
    EXPECT_EQ(wire->headers[3].first, "Authorization");
    // EXPECT_EQ would print both strings on a mismatch; comparing inside EXPECT_TRUE keeps the
    // header value out of the test log.
    EXPECT_TRUE(wire->headers[3].second == secret_authorization);
}

TEST(WireRequest, RefusesBadHeadersWithoutQuotingTheirValues)
{
    struct Row {
        std::string_view name;
        HttpRequest request;
    };
    auto const base = http_request(HttpMethod::get, "http://127.0.0.1/x", std::nullopt);
    // Written out as they are, the line feeds would end the header early and turn the rest into a
    // header of its own, such as "injected: 1". In the last row nlohmann's default serialiser
    // throws on the invalid byte, but the caller must get an ordinary error result.
    Row const rows[] = {
        {"line feed in a value", http_request_push_header(base, "X-Note", "not-a-real-token\ninjected: 1")},
        {"DEL in a value", http_request_push_header(base, "X-Note", "not-a-real-token\x7F")},
        {"space in a name", http_request_push_header(base, "X Note", "1")},
        {"empty name", http_request_push_header(base, "", "1")},
        {"line feed in the authorization",
         http_request(HttpMethod::get, "http://127.0.0.1/x", "Bearer not-a-real-token\r\nX-Injected: 1")},
        {"body that is not UTF-8", http_request_set_json_body(base, nlohmann::json("\xFF"))},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const wire = prepare_wire_request(row.request);
        ASSERT_FALSE(wire);
        EXPECT_EQ(wire.error().kind(), AppErrorKind::internal);
        // The error may say what was wrong but must not repeat the value, since error text can end
        // up in logs. This bites on the rows whose value contains the searched text.
        EXPECT_EQ(wire.error().text().find("not-a-real-token"), std::string_view::npos);
    }
}

} // namespace
} // namespace brinkel::http
