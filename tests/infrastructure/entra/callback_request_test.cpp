/*
 * Judges raw HTTP request heads against a fixed host and state, without opening a socket. A table
 * of requests goes through parse_pkce_callback, whose result is a code, a refusal with a status,
 * or a failure with an error. The type held by a row's expected value selects which of the three
 * must come back. Rows that carry two faults at once pin which check is made first. A separate
 * test looks at the full error that an unknown provider error turns into.
 */
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "infrastructure/auth/entra_pkce/callback_request.hpp"
#include "tests/infrastructure/entra/entra_test_support.hpp"

namespace brinkel::auth {
namespace {

constexpr std::string_view host = "localhost:51000";
// Twenty-two characters. The "state one byte off" row repeats it with the final v changed to w, so
// the two must be edited together.
constexpr std::string_view state = "AbCdEfGhIjKlMnOpQrStUv";

// Joins the request line and the headers with CRLF and adds no closing blank line, so the parser
// is given only the head. The default header has to match `host`, or the rows that rely on it
// would all turn into 400.
std::string head(std::string_view request_line, std::string_view headers = "Host: localhost:51000")
{
    std::string text(request_line);
    if (!headers.empty()) {
        text += "\r\n";
        text += headers;
    }
    return text;
}

std::string get(std::string_view query) { return head("GET /callback?" + std::string(query) + " HTTP/1.1"); }

std::string const good_state = "state=" + std::string(state);

// What a row expects: a code, a refusal's status, or the kind of the failure.
struct Expect {
    // Rows spell out std::string and std::uint16_t so that the intended alternative is picked; a
    // plain int such as 400 would not convert to the variant.
    std::variant<std::string, std::uint16_t, AppErrorKind> outcome;
};

// The order of checks shows in rows with several faults. POST /x with a foreign host gives 405, so
// the method is judged before path and host. An error under a wrong state gives 400, so the state
// is judged before the error is believed, and an error beside a code wins over the code.
TEST(CallbackRequest, JudgesEachRequestInOrder)
{
    struct Row {
        std::string_view name;
        std::string request;
        Expect expected;
    };
    // Query values are decoded but the path is not: a%2Fb+c becomes "a/b c", while /%63allback
    // stays unequal to /callback and gives 404. Repeats are treated by name: two states are
    // refused even when both are right, two codes fail the sign-in, and of two errors the last one
    // counts.
    Row const rows[] = {
        {"code and state", get("code=abc&" + good_state), {std::string("abc")}},
        {"host in upper case", head("GET /callback?code=abc&" + good_state + " HTTP/1.1", "HOST:  LOCALHOST:51000 "),
         {std::string("abc")}},
        {"code decoded", get(good_state + "&code=a%2Fb+c&session_state=x"), {std::string("a/b c")}},
        {"host by IP", head("GET /callback?code=abc&" + good_state + " HTTP/1.1", "Host: 127.0.0.1:51000"),
         {std::uint16_t{400}}},
        {"host missing", head("GET /callback?code=abc&" + good_state + " HTTP/1.1", "Accept: */*"),
         {std::uint16_t{400}}},
        {"first host header counts", head("GET /callback?code=abc&" + good_state + " HTTP/1.1",
                                          "Host: evil:1\r\nHost: localhost:51000"),
         {std::uint16_t{400}}},
        {"line without colon skipped", head("GET /callback?code=abc&" + good_state + " HTTP/1.1",
                                            "garbage\r\nHost: localhost:51000"),
         {std::string("abc")}},
        {"POST", head("POST /callback?code=abc&" + good_state + " HTTP/1.1"), {std::uint16_t{405}}},
        {"lower-case get", head("get /callback?code=abc&" + good_state + " HTTP/1.1"), {std::uint16_t{405}}},
        {"trailing slash", head("GET /callback/?code=abc&" + good_state + " HTTP/1.1"), {std::uint16_t{404}}},
        {"favicon", head("GET /favicon.ico HTTP/1.1"), {std::uint16_t{404}}},
        {"encoded path", head("GET /%63allback?code=abc&" + good_state + " HTTP/1.1"), {std::uint16_t{404}}},
        {"method checked before host", head("POST /x HTTP/1.1", "Host: other"), {std::uint16_t{405}}},
        {"two pieces", head("GET /callback"), {std::uint16_t{400}}},
        {"version of four bytes", head("GET /callback?code=abc&" + good_state + " HTTP"), {std::uint16_t{400}}},
        {"not HTTP", head("GET /callback?code=abc&" + good_state + " HTTX/1.1"), {std::uint16_t{400}}},
        {"double space", head("GET  /callback?code=abc&" + good_state + " HTTP/1.1"), {std::uint16_t{400}}},
        {"extra pieces ignored", head("GET /callback?code=abc&" + good_state + " HTTP/1.1 extra"),
         {std::string("abc")}},
        {"no state", get("code=abc"), {std::uint16_t{400}}},
        {"state twice, both right", get("code=abc&" + good_state + "&" + good_state), {std::uint16_t{400}}},
        {"state one byte off", get("code=abc&state=AbCdEfGhIjKlMnOpQrStUw"), {std::uint16_t{400}}},
        {"state too long", get("code=abc&" + good_state + "x"), {std::uint16_t{400}}},
        {"error under wrong state", get("error=access_denied&state=wrong"), {std::uint16_t{400}}},
        {"error under right state", get("error=access_denied&" + good_state), {AppErrorKind::auth_access_denied}},
        {"error wins over code", get("code=abc&error=access_denied&" + good_state),
         {AppErrorKind::auth_access_denied}},
        {"last error counts", get("error=access_denied&error=invalid_grant&" + good_state),
         {AppErrorKind::auth_grant_invalid}},
        {"description judged", get("error=invalid_request&error_description=AADSTS50011+reply&" + good_state),
         {AppErrorKind::auth_redirect_mismatch}},
        {"unknown error", get("error=server_error&" + good_state), {AppErrorKind::internal}},
        {"code twice", get("code=a&code=b&" + good_state), {AppErrorKind::auth_grant_invalid}},
        {"empty code", get("code=&" + good_state), {AppErrorKind::auth_grant_invalid}},
        {"no code", get(good_state), {AppErrorKind::auth_grant_invalid}},
    };
    for (auto const& row : rows) {
        // Adds the row's name to a failure message, since the assertions below are shared by the
        // whole table.
        SCOPED_TRACE(row.name);
        auto const outcome = parse_pkce_callback(row.request, host, state);
        if (auto const* code = std::get_if<std::string>(&row.expected.outcome)) {
            auto const* got = std::get_if<CallbackCode>(&outcome);
            // Guards the dereference that follows. A fatal assertion leaves the whole test, so
            // later rows are not run after it.
            ASSERT_NE(got, nullptr) << "no code";
            testing::expect_same_secret(got->code, *code, "code");
        } else if (auto const* status = std::get_if<std::uint16_t>(&row.expected.outcome)) {
            auto const* got = std::get_if<CallbackRefused>(&outcome);
            ASSERT_NE(got, nullptr) << "not refused";
            EXPECT_EQ(got->status, *status);
        } else {
            auto const* got = std::get_if<CallbackFailed>(&outcome);
            ASSERT_NE(got, nullptr) << "not failed";
            // Only the kind is compared here; the text an error carries is covered by the next
            // test.
            EXPECT_EQ(got->error.kind(), std::get<AppErrorKind>(row.expected.outcome));
        }
    }
}

TEST(CallbackRequest, UnknownProviderErrorIsCarriedAsItsCode)
{
    // An error name without a mapping of its own ends as an internal error, and the name must
    // survive as its text so that it can still be reported.
    auto const outcome = parse_pkce_callback(get("error=temporarily_unavailable&" + good_state), host, state);
    auto const* failed = std::get_if<CallbackFailed>(&outcome);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->error, AppError::internal("temporarily_unavailable"));
}

} // namespace
} // namespace brinkel::auth
