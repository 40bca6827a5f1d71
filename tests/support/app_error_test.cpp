/*
 * Checks the table of error kinds and the values that errors carry. The catalogue tests walk the
 * tags from 0 up to app_error_kind_count and cast each to a kind, so a newly added kind is covered
 * without being listed. The message and payload tests build chosen errors instead, and compare the
 * exact text, the accessors and equality. SCOPED_TRACE names the kind or message at fault when a
 * check inside a loop fails.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "support/app_error.hpp"

namespace brinkel {
namespace {

AppErrorKind kind_at(std::size_t tag)
{
    // Relies on the kinds being numbered from 0 without gaps; callers keep the tag below
    // app_error_kind_count.
    return static_cast<AppErrorKind>(tag);
}

TEST(AppErrorCatalogue, ExactlyTheDocumentedVariantsAreRetryable)
{
    // These are positions in the enumeration: inserting a kind in the middle shifts the later
    // numbers here, in the hint test's set and in its full-stop exceptions.
    std::set<std::size_t> const retryable_tags{0, 1, 6, 7, 9, 10, 11, 13, 17, 19, 20, 21, 24, 36, 39, 40, 45, 48};
    for (std::size_t tag = 0; tag < app_error_kind_count; ++tag) {
        SCOPED_TRACE(app_error_code(kind_at(tag)));
        // Compares both ways: a listed tag that is not retryable fails, and so does a retryable
        // one that is not listed.
        EXPECT_EQ(app_error_retryable(kind_at(tag)), retryable_tags.contains(tag));
    }
}

TEST(AppErrorCatalogue, FixedHintsExceptForTheHintlessAndValueDependentVariants)
{
    std::set<std::size_t> const without_fixed_hint{0, 9, 15, 16, 17, 19, 22, 30, 47, 48};
    for (std::size_t tag = 0; tag < app_error_kind_count; ++tag) {
        SCOPED_TRACE(app_error_code(kind_at(tag)));
        auto const hint = app_error_fixed_hint(kind_at(tag));
        EXPECT_EQ(hint.has_value(), !without_fixed_hint.contains(tag));
        // Hints are sentences; only tags 3 and 13 end without a full stop.
        if (hint) {
            EXPECT_EQ(hint->ends_with('.'), tag != 3 && tag != 13);
        }
    }
}

TEST(AppErrorCatalogue, CodesAreDistinctUpperSnakeWords)
{
    std::set<std::string_view> seen;
    for (std::size_t tag = 0; tag < app_error_kind_count; ++tag) {
        auto const code = app_error_code(kind_at(tag));
        SCOPED_TRACE(code);
        // The second member is false when the code was already in the set, so two kinds sharing a
        // code fail here.
        EXPECT_TRUE(seen.insert(code).second);
        // An empty code would pass the letter loop below without a single check.
        ASSERT_FALSE(code.empty());
        // The cast matters because std::isupper is undefined for negative values, which a plain
        // char can hold. Digits are refused along with lower case.
        for (char const c : code)
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c)) || c == '_');
    }
    EXPECT_EQ(app_error_code(AppErrorKind::auth_login_pending), "AUTH_LOGIN_PENDING");
    EXPECT_EQ(app_error_code(AppErrorKind::work_item_relation_out_of_scope), "WORK_ITEM_RELATION_OUT_OF_SCOPE");
    EXPECT_EQ(app_error_code(AppError::internal("x")), "INTERNAL");
}

// A value for each variant that carries one; the rest carry nothing.
AppError sample_of(AppErrorKind kind)
{
    switch (kind) {
    case AppErrorKind::auth_flow_blocked: return AppError::auth_flow_blocked("reason");
    case AppErrorKind::auth_not_configured: return AppError::auth_not_configured("client id");
    case AppErrorKind::ado_forbidden: return AppError::ado_forbidden("vso.code");
    case AppErrorKind::ado_not_found: return AppError::ado_not_found("Repository");
    case AppErrorKind::ado_rate_limited: return AppError::ado_rate_limited(5);
    case AppErrorKind::ado_bad_request: return AppError::ado_bad_request("Azure DevOps");
    case AppErrorKind::ado_server_error: return AppError::ado_server_error(500);
    case AppErrorKind::cache_unavailable: return AppError::cache_unavailable("locked");
    case AppErrorKind::vote_conflict: return AppError::vote_conflict("changed");
    case AppErrorKind::mapping_failed: return AppError::mapping_failed("id");
    case AppErrorKind::internal: return AppError::internal("cause");
    // A new kind that carries a value needs its own case above; otherwise it lands here and its
    // message is tested without that value.
    default: return AppError(kind);
    }
}

TEST(AppErrorCatalogue, MessagesCarryNoFinalFullStop)
{
    for (std::size_t tag = 0; tag < app_error_kind_count; ++tag) {
        SCOPED_TRACE(app_error_code(kind_at(tag)));
        auto const message = app_error_message(sample_of(kind_at(tag)));
        // Stops this test on an empty message, since back() on an empty string is undefined.
        ASSERT_FALSE(message.empty());
        EXPECT_NE(message.back(), '.');
        // A leftover placeholder means the carried value was never written in. No sample value
        // contains braces, so a match can only come from the message's own text.
        EXPECT_EQ(message.find("{}"), std::string::npos);
    }
}

struct MessageCase {
    AppError error;
    std::string message;
};

TEST(AppErrorMessage, WritesTheCarriedValueInPlace)
{
    // The pairs worth keeping are the near misses. A missing scope drops the bracketed part while
    // an empty scope keeps it, a status of 0 is still printed, and spaces around a value are not
    // trimmed. The value "{} braces" must come out as it is, not be read as a placeholder, and the
    // 90 seconds of a rate limit do not appear in the text.
    std::vector<MessageCase> const cases{
        {AppError::ado_forbidden(std::nullopt), "접근 권한이 없습니다"},
        {AppError::ado_forbidden("vso.code"), "접근 권한이 없습니다 (필요 스코프: vso.code)"},
        {AppError::ado_forbidden(""), "접근 권한이 없습니다 (필요 스코프: )"},
        {AppError::ado_server_error(503), "Azure DevOps 서버 오류 (503)"},
        {AppError::ado_server_error(0), "Azure DevOps 서버 오류 (0)"},
        {AppError::ado_not_found("Repository"), "Repository 을(를) 찾을 수 없습니다"},
        {AppError::ado_bad_request(" Azure DevOps "), " Azure DevOps  요청이 유효하지 않습니다"},
        {AppError::auth_flow_blocked(""), "이 조직은 해당 로그인 방식을 차단했습니다: "},
        {AppError::internal("{} braces"), "내부 오류: {} braces"},
        {AppError::ado_rate_limited(90), "요청 한도를 초과했습니다"},
        {AppError(AppErrorKind::network_offline), "네트워크에 연결할 수 없습니다"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(app_error_message(row.error), row.message);
    }
}

TEST(AppErrorPayload, AccessorsAnswerOnlyForTheirOwnVariant)
{
    auto const forbidden = AppError::ado_forbidden("vso.build");
    // Must hold before the pointer is dereferenced on the next line.
    ASSERT_NE(forbidden.scope(), nullptr);
    EXPECT_EQ(*forbidden.scope(), "vso.build");
    // Accessors of other variants answer with a neutral value: empty text, no delay, status 0 or a
    // null scope.
    EXPECT_EQ(forbidden.text(), "");
    EXPECT_EQ(forbidden.retry_after_secs(), std::nullopt);
    EXPECT_EQ(forbidden.status(), 0);

    // One second more than a day (86,400), and it comes back uncapped.
    auto const limited = AppError::ado_rate_limited(86'401);
    EXPECT_EQ(limited.retry_after_secs(), 86'401u);
    EXPECT_EQ(limited.scope(), nullptr);

    EXPECT_EQ(AppError::ado_server_error(502).status(), 502);
    EXPECT_EQ(AppError::cache_unavailable("locked").text(), "locked");
    EXPECT_EQ(AppError(AppErrorKind::network_offline).text(), "");
}

TEST(AppErrorPayload, EqualityComparesKindAndValue)
{
    EXPECT_EQ(AppError::ado_not_found("a"), AppError::ado_not_found("a"));
    EXPECT_NE(AppError::ado_not_found("a"), AppError::ado_not_found("b"));
    // Same text under another kind, so comparing the values alone would not be enough.
    EXPECT_NE(AppError::ado_not_found("a"), AppError::ado_bad_request("a"));
    // No delay given and a delay of zero seconds are different answers.
    EXPECT_NE(AppError::ado_rate_limited(std::nullopt), AppError::ado_rate_limited(0));
}

} // namespace
} // namespace brinkel
