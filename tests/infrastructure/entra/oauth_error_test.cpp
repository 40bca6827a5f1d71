/*
 * Feeds HTTP statuses and bodies to map_oauth_error and compares each result with the exact error
 * expected. The rows form one table because their main subject is precedence: a body often matches
 * several rules, and the table fixes which one wins. Codes inside the description can outrank the
 * error name, the error name outranks the status, and the status decides when neither is
 * recognised.
 */
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/auth/entra_pkce/oauth_error.hpp"

namespace brinkel::auth {
namespace {

// This text and the next one travel in the same kind of error, auth_flow_blocked, so the rows tell
// them apart by the carried text alone.
constexpr std::string_view conditional_access =
    "조직 정책(Conditional Access)이 이 로그인을 차단했습니다. 조직 관리자에게 정책 확인을 요청하거나 Personal Access "
    "Token으로 연결하세요.";
constexpr std::string_view security_defaults =
    "조직의 보안 기본값이 인증을 차단했습니다(AADSTS530035). 조직 관리자에게 정책 확인을 요청하거나 Personal Access "
    "Token으로 연결하세요.";

// Pastes both values into the JSON without escaping, so a quote or backslash in an argument would
// turn the row into a test of broken JSON.
std::string body(std::string_view error, std::string_view description)
{
    return R"({"error":")" + std::string(error) + R"(","error_description":")" + std::string(description) + R"("})";
}

TEST(OAuthError, MapsTheIdentityPlatformAnswers)
{
    // The body is an owning string because most rows build it at run time, and a view of such a
    // temporary would dangle once the table is initialised.
    struct Row {
        std::string_view name;
        std::uint16_t status;
        std::string body;
        AppError expected;
    };
    // With AADSTS50011 and AADSTS65001 in one description, the redirect mismatch wins. A bare
    // invalid_grant means a bad grant, but AADSTS70019 or "expired" in its description turns it
    // into an expired login, and AADSTS65001 into missing consent. An unrecognised error name
    // falls back on the status: 503 is a server error, 429 a rate limit without a known delay, and
    // 400 keeps the name as text. A body has to be exactly one JSON object with string members;
    // otherwise just the status counts, so trailing bytes after a valid object give "HTTP 400",
    // not invalid_grant.
    Row const rows[] = {
        {"redirect mismatch first", 400, body("invalid_grant", "AADSTS50011: reply URL; AADSTS65001"),
         AppError(AppErrorKind::auth_redirect_mismatch)},
        {"security defaults", 400, body("invalid_grant", "AADSTS530035 blocked"),
         AppError::auth_flow_blocked(std::string(security_defaults))},
        {"consent error", 400, body("consent_required", ""), AppError(AppErrorKind::auth_consent_required)},
        {"admin consent error", 400, body("admin_consent_required", ""), AppError(AppErrorKind::auth_consent_required)},
        {"consent before invalid_grant", 400, body("invalid_grant", "AADSTS65001: no consent"),
         AppError(AppErrorKind::auth_consent_required)},
        {"AADSTS90094", 400, body("x", "AADSTS90094"), AppError(AppErrorKind::auth_consent_required)},
        {"MFA code", 400, body("invalid_grant", "AADSTS50076: MFA"),
         AppError::auth_flow_blocked(std::string(conditional_access))},
        {"title-case words", 400, body("", "blocked by Conditional Access"),
         AppError::auth_flow_blocked(std::string(conditional_access))},
        {"lower-case words", 400, body("", "blocked by conditional access"),
         AppError::auth_flow_blocked(std::string(conditional_access))},
        {"upper-case words do not block", 400, body("", "CONDITIONAL ACCESS"), AppError::internal("HTTP 400")},
        {"device code in any case", 400, body("unauthorized_client", "Not allowed for DEVICE Code flow"),
         AppError::auth_flow_blocked(std::string(conditional_access))},
        {"unauthorized client otherwise", 400, body("unauthorized_client", "no"),
         AppError::auth_not_configured("Entra 앱 등록(Client ID) 설정을 확인하세요")},
        {"invalid client", 401, body("invalid_client", ""),
         AppError::auth_not_configured("Entra 앱 등록(Client ID) 설정을 확인하세요")},
        {"slow down", 400, body("slow_down", ""), AppError(AppErrorKind::auth_login_pending)},
        {"pending", 400, body("authorization_pending", ""), AppError(AppErrorKind::auth_login_pending)},
        {"code expired", 400, body("code_expired", ""), AppError(AppErrorKind::auth_login_expired)},
        {"expired token", 400, body("expired_token", ""), AppError(AppErrorKind::auth_login_expired)},
        {"declined", 400, body("authorization_declined", ""), AppError(AppErrorKind::auth_access_denied)},
        {"access denied", 400, body("access_denied", ""), AppError(AppErrorKind::auth_access_denied)},
        {"invalid grant AADSTS70019", 400, body("invalid_grant", "AADSTS70019"),
         AppError(AppErrorKind::auth_login_expired)},
        {"invalid grant expired", 400, body("invalid_grant", "token has expired"),
         AppError(AppErrorKind::auth_login_expired)},
        {"invalid grant otherwise", 400, body("invalid_grant", "bad code"), AppError(AppErrorKind::auth_grant_invalid)},
        {"unnamed code, 400", 400, body("weird_error", ""), AppError::internal("weird_error")},
        {"unnamed code, 503", 503, body("weird_error", ""), AppError::ado_server_error(503)},
        {"unnamed code, 429", 429, body("weird_error", ""), AppError::ado_rate_limited(std::nullopt)},
        {"not JSON, 400", 400, "<html>oops</html>", AppError::internal("HTTP 400")},
        {"an answer with more after a NUL is not JSON", 400, body("invalid_grant", "bad code") + '\0' + "{}",
         AppError::internal("HTTP 400")},
        {"two answers are not JSON", 400, body("invalid_grant", "bad code") + body("access_denied", ""),
         AppError::internal("HTTP 400")},
        {"not JSON, 500", 500, "", AppError::ado_server_error(500)},
        {"JSON array", 403, "[1,2]", AppError::internal("HTTP 403")},
        {"members of the wrong type", 400, R"({"error":5,"error_description":["AADSTS50011"]})",
         AppError::internal("HTTP 400")},
    };
    for (auto const& row : rows) {
        // Adds the row's name to each failure inside the loop, since the expectations share the
        // same source lines.
        SCOPED_TRACE(row.name);
        AppError const mapped = map_oauth_error(row.status, row.body);
        // Compared first because a differing code gives a readable failure that names both sides.
        EXPECT_EQ(app_error_code(mapped), app_error_code(row.expected));
        // Equality also covers what the error carries, such as the 503 in a server error or which
        // of the two policy texts was chosen.
        EXPECT_TRUE(mapped == row.expected) << "carried: " << mapped.text();
    }
}

} // namespace
} // namespace brinkel::auth
