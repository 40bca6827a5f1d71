/*
 * Fixes what each application error turns into when it is reported to the user interface: code,
 * message, retry flag, hint and localisation keys. A table with one row for each error kind is
 * walked in enum order, which covers the general rule that both keys are "errors." plus the code.
 * Separate tests cover the kinds whose hint depends on the data they carry: the blocked sign-in,
 * the missing scope and the rate limit. The last test holds the shortcut for internal errors to
 * the same result as the general mapping.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/commands/command_error.hpp"

namespace brinkel {
namespace {

// The localisation keys are not stored, because the test derives them from the code and from
// whether a hint is present.
struct CatalogueCase {
    AppError error;
    std::string code;
    // Independent of the hint: a pending login is retryable without one, while a required consent
    // has a hint and is not retryable.
    bool retryable;
    std::string message;
    // nullopt means that neither a hint nor a hint key is expected.
    std::optional<std::string> hint;
};

// Every variant once, in declared order, with a sample of what it carries. The forbidden
// row carries the permission list of a 403, which has no catalog sentence of its own.
std::vector<CatalogueCase> const& catalogue_cases()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The rate-limit row carries no wait on purpose: with one, its hint key would be
    // "errors.retryAfter" and break the rule the test applies to the whole table. Kinds that stand
    // for an unknown write outcome are not retryable, and their hints ask for a refresh before
    // sending again.
    static std::vector<CatalogueCase> const cases{
        {AppError(AppErrorKind::auth_login_pending), "AUTH_LOGIN_PENDING", true,
         "인증 승인 대기 중입니다",
         std::nullopt},
        {AppError(AppErrorKind::auth_login_expired), "AUTH_LOGIN_EXPIRED", true,
         "인증이 만료되었습니다",
         "다시 로그인하세요."},
        {AppError::auth_flow_blocked("조건부 액세스 정책이 장치 코드 로그인을 막았습니다."), "AUTH_FLOW_BLOCKED", false,
         "이 조직은 해당 로그인 방식을 차단했습니다: 조건부 액세스 정책이 장치 코드 로그인을 막았습니다.",
         "조건부 액세스 정책이 장치 코드 로그인을 막았습니다."},
        {AppError(AppErrorKind::auth_consent_required), "AUTH_CONSENT_REQUIRED", false,
         "관리자 동의가 필요합니다",
         "조직 관리자에게 앱 사용 승인을 요청하세요. (Admin Consent 가이드 참조)"},
        {AppError::auth_not_configured("client_id"), "AUTH_NOT_CONFIGURED", false,
         "인증 설정이 완료되지 않았습니다: client_id",
         "BRINKEL_ENTRA_CLIENT_ID 환경 변수에 Entra 앱 Client ID 를 설정하세요. 설정 전에는 Personal Access Token 으로 연결할 수 있습니다."},
        {AppError(AppErrorKind::auth_token_expired), "AUTH_TOKEN_EXPIRED", false,
         "세션이 만료되었습니다",
         "세션이 만료되었습니다. 다시 로그인하세요."},
        {AppError(AppErrorKind::auth_access_denied), "AUTH_ACCESS_DENIED", true,
         "브라우저에서 로그인이 승인되지 않았습니다",
         "브라우저에서 로그인이 승인되지 않았습니다. 다시 로그인하세요."},
        {AppError(AppErrorKind::auth_grant_invalid), "AUTH_GRANT_INVALID", true,
         "인증 응답이 유효하지 않습니다",
         "인증 응답을 확인할 수 없어 로그인을 중단했습니다. 다시 로그인하세요."},
        {AppError(AppErrorKind::auth_login_in_progress), "AUTH_LOGIN_IN_PROGRESS", false,
         "이미 로그인이 진행 중입니다",
         "브라우저에서 진행 중인 로그인을 완료하거나 취소한 뒤 다시 시도하세요."},
        {AppError(AppErrorKind::auth_login_cancelled), "AUTH_LOGIN_CANCELLED", true,
         "로그인이 취소되었습니다",
         std::nullopt},
        {AppError(AppErrorKind::auth_browser_open_failed), "AUTH_BROWSER_OPEN_FAILED", true,
         "기본 브라우저를 열 수 없습니다",
         "기본 브라우저 설정을 확인한 뒤 다시 시도하세요."},
        {AppError(AppErrorKind::auth_login_timeout), "AUTH_LOGIN_TIMEOUT", true,
         "브라우저 로그인이 제한 시간 안에 완료되지 않았습니다",
         "브라우저 로그인이 5분 안에 완료되지 않았습니다. 다시 로그인하세요."},
        {AppError(AppErrorKind::auth_redirect_mismatch), "AUTH_REDIRECT_MISMATCH", false,
         "Entra 앱 등록의 리디렉션 URI가 일치하지 않습니다",
         "Entra 앱 등록의 '모바일 및 데스크톱 애플리케이션' 플랫폼에 http://localhost/callback 이 리디렉션 URI로 등록되어 있는지 확인하세요."},
        {AppError(AppErrorKind::auth_pat_invalid), "AUTH_PAT_INVALID", true,
         "PAT가 유효하지 않습니다",
         "PAT 스코프를 확인하세요: Code(Read & Write), Build(Read & Execute)"},
        {AppError(AppErrorKind::ado_unauthorized), "ADO_UNAUTHORIZED", false,
         "인증이 필요합니다",
         "세션이 만료되었습니다. 다시 로그인하세요."},
        {AppError::ado_forbidden("Code(Read & Write), Build(Read & Execute)"), "ADO_FORBIDDEN", false,
         "접근 권한이 없습니다 (필요 스코프: Code(Read & Write), Build(Read & Execute))",
         "필요한 스코프: Code(Read & Write), Build(Read & Execute)"},
        {AppError::ado_not_found("Organization/Project"), "ADO_NOT_FOUND", false,
         "Organization/Project 을(를) 찾을 수 없습니다",
         std::nullopt},
        {AppError::ado_rate_limited(std::nullopt), "ADO_RATE_LIMITED", true,
         "요청 한도를 초과했습니다",
         std::nullopt},
        {AppError::ado_bad_request("personalization.fontSize"), "ADO_BAD_REQUEST", false,
         "personalization.fontSize 요청이 유효하지 않습니다",
         "요청 대상의 상태와 권한을 새로고침한 뒤 다시 확인하세요."},
        {AppError::ado_server_error(503), "ADO_SERVER_ERROR", true,
         "Azure DevOps 서버 오류 (503)",
         std::nullopt},
        {AppError(AppErrorKind::network_offline), "NETWORK_OFFLINE", true,
         "네트워크에 연결할 수 없습니다",
         "캐시된 데이터를 표시합니다."},
        {AppError::cache_unavailable("disk I/O error"), "CACHE_UNAVAILABLE", true,
         "로컬 캐시를 사용할 수 없습니다: disk I/O error",
         "캐시를 끄고 원격에서 직접 조회합니다."},
        {AppError(AppErrorKind::build_log_not_available), "BUILD_LOG_NOT_AVAILABLE", false,
         "이 작업에는 표시할 실패 로그가 없습니다",
         std::nullopt},
        {AppError(AppErrorKind::build_log_expired), "BUILD_LOG_EXPIRED", false,
         "로그가 없거나 Azure DevOps 보존 기간이 지났습니다",
         "Azure DevOps 전체 로그에서 보존 상태를 확인하세요."},
        {AppError::vote_conflict("리소스 상태가 변경되었습니다"), "VOTE_CONFLICT", true,
         "상태가 변경되었습니다: 리소스 상태가 변경되었습니다",
         "새로고침 후 다시 시도하세요."},
        {AppError(AppErrorKind::pipeline_requeue_rejected), "PIPELINE_REQUEUE_REJECTED", false,
         "원본 실행의 브랜치, 커밋 또는 실행 변수를 사용할 수 없습니다",
         "Azure DevOps에서 원본 브랜치, 커밋과 Pipeline 실행 변수를 확인하세요."},
        {AppError(AppErrorKind::pipeline_requeue_conflict), "PIPELINE_REQUEUE_CONFLICT", false,
         "원본 실행의 상태 또는 Pipeline Queue 조건이 변경되었습니다",
         "Pipeline 실행 목록과 Queue 상태를 새로고침하세요."},
        {AppError(AppErrorKind::pipeline_delete_forbidden), "PIPELINE_DELETE_FORBIDDEN", false,
         "이 실행을 삭제할 권한이 없습니다",
         "Azure DevOps의 Delete builds 권한을 확인하세요."},
        {AppError(AppErrorKind::pipeline_delete_not_found), "PIPELINE_DELETE_NOT_FOUND", false,
         "삭제할 실행을 찾을 수 없습니다",
         "실행 목록을 새로고침하세요."},
        {AppError(AppErrorKind::pipeline_delete_conflict), "PIPELINE_DELETE_CONFLICT", false,
         "진행 중이거나 보존 중인 실행은 삭제할 수 없습니다",
         "실행 상태와 Azure DevOps 보존 설정을 확인한 뒤 목록을 새로고침하세요."},
        {AppError(AppErrorKind::pr_complete_in_progress), "PR_COMPLETE_IN_PROGRESS", false,
         "PR 완료 요청이 이미 진행 중입니다",
         std::nullopt},
        {AppError(AppErrorKind::pr_source_changed), "PR_SOURCE_CHANGED", false,
         "PR에 새 커밋이 추가되었습니다",
         "새 변경 내용을 확인한 뒤 PR 완료 창을 다시 여세요."},
        {AppError(AppErrorKind::pr_complete_forbidden), "PR_COMPLETE_FORBIDDEN", false,
         "현재 계정에 PR 완료 권한이 없습니다",
         "Azure DevOps에서 현재 계정의 PR 완료 권한을 확인하세요."},
        {AppError(AppErrorKind::pr_not_found), "PR_NOT_FOUND", false,
         "완료할 PR을 찾을 수 없습니다",
         "PR 목록을 새로고침해 주세요."},
        {AppError(AppErrorKind::pr_policy_rejected), "PR_POLICY_REJECTED", false,
         "Azure DevOps 정책이 PR 완료를 거부했습니다",
         "Azure DevOps에서 필수 정책과 리뷰 상태를 확인하세요."},
        {AppError(AppErrorKind::pr_merge_conflict), "PR_MERGE_CONFLICT", false,
         "병합 충돌로 PR을 완료할 수 없습니다",
         "Azure DevOps에서 충돌을 해결한 뒤 다시 시도하세요."},
        {AppError(AppErrorKind::pr_complete_failed), "PR_COMPLETE_FAILED", true,
         "Azure DevOps에서 PR 완료에 실패했습니다",
         "원격 상태를 새로고침한 뒤 다시 시도하세요."},
        {AppError(AppErrorKind::pr_complete_unknown), "PR_COMPLETE_UNKNOWN", false,
         "PR 완료 결과를 확인할 수 없습니다",
         "다시 완료하지 말고 먼저 원격 상태를 새로고침하세요."},
        {AppError(AppErrorKind::work_item_scope_required), "WORK_ITEM_SCOPE_REQUIRED", false,
         "Work Item 접근 권한이 필요합니다",
         "PAT에 Work Items(Read & Write) 권한을 추가한 뒤 다시 연결하세요."},
        {AppError(AppErrorKind::work_item_revision_conflict), "WORK_ITEM_REVISION_CONFLICT", true,
         "Work Item이 다른 곳에서 변경되었습니다",
         "최신 Work Item을 불러온 뒤 상태 변경을 다시 시도하세요."},
        {AppError(AppErrorKind::work_item_metadata_unavailable), "WORK_ITEM_METADATA_UNAVAILABLE", true,
         "Work Item 상태 메타데이터를 불러올 수 없습니다",
         "Work Item 메타데이터를 새로고침하세요."},
        {AppError(AppErrorKind::work_item_not_found), "WORK_ITEM_NOT_FOUND", false,
         "Work Item을 찾을 수 없습니다",
         "목록으로 돌아가 새로고침하세요."},
        {AppError(AppErrorKind::work_item_rule_rejected), "WORK_ITEM_RULE_REJECTED", false,
         "프로세스 규칙이 상태 변경을 거부했습니다",
         "Azure DevOps의 상태 전환 규칙을 확인하세요."},
        {AppError(AppErrorKind::work_item_comment_outcome_unknown), "WORK_ITEM_COMMENT_OUTCOME_UNKNOWN", false,
         "댓글 등록 결과를 확인할 수 없습니다",
         "같은 댓글을 다시 보내기 전에 댓글 목록을 새로고침하세요."},
        {AppError(AppErrorKind::work_item_content_too_large), "WORK_ITEM_CONTENT_TOO_LARGE", false,
         "Work Item 내용이 허용 크기를 초과했습니다",
         "내용을 줄인 뒤 다시 시도하세요."},
        {AppError(AppErrorKind::work_item_relation_changed), "WORK_ITEM_RELATION_CHANGED", true,
         "연결 목록이 변경되었습니다",
         "연결 목록을 새로고침한 뒤 다시 시도하세요."},
        {AppError(AppErrorKind::work_item_relation_out_of_scope), "WORK_ITEM_RELATION_OUT_OF_SCOPE", false,
         "항목에 접근할 수 없거나 더 이상 존재하지 않습니다",
         "Azure DevOps에서 열어 확인하세요."},
        {AppError::mapping_failed("pullRequestId"), "MAPPING_FAILED", false,
         "응답 해석 실패: pullRequestId",
         std::nullopt},
        {AppError::internal("HTTP 418"), "INTERNAL", true,
         "내부 오류: HTTP 418",
         std::nullopt},
        {AppError(AppErrorKind::write_outcome_unknown), "WRITE_OUTCOME_UNKNOWN", false,
         "요청이 반영되었는지 확인할 수 없습니다",
         "다시 보내지 말고 먼저 새로고침해 반영 여부를 확인하세요."},
    };
    return cases;
}

TEST(MapAppError, EveryVariantMapsToItsCatalogueRow)
{
    auto const& cases = catalogue_cases();
    // A new error kind makes this fail until it gets a row. It is an ASSERT because the loop below
    // relies on rows and kinds matching one to one.
    ASSERT_EQ(cases.size(), app_error_kind_count);
    for (std::size_t tag = 0; tag < cases.size(); ++tag) {
        auto const& row = cases[tag];
        SCOPED_TRACE(row.code);
        // The row index must equal the enum value, so a row in the wrong place stops the test here
        // before its texts are compared with those of another kind.
        ASSERT_EQ(static_cast<std::size_t>(row.error.kind()), tag);

        auto const mapped = map_app_error(row.error);
        EXPECT_EQ(mapped.code, row.code);
        EXPECT_EQ(mapped.message, row.message);
        EXPECT_EQ(mapped.retryable, row.retryable);
        EXPECT_EQ(mapped.hint, row.hint);
        EXPECT_EQ(mapped.localisation.message_key, "errors." + row.code);
        // For example, AUTH_LOGIN_EXPIRED has a hint and expects "errors.AUTH_LOGIN_EXPIRED",
        // while AUTH_LOGIN_PENDING has none and expects no key.
        auto const expected_hint_key = row.hint ? std::optional("errors." + row.code) : std::nullopt;
        EXPECT_EQ(mapped.localisation.hint_key, expected_hint_key);
        // No row may carry arguments; those belong to the catalog sentences tested further down.
        EXPECT_TRUE(mapped.localisation.message_args.empty());
        EXPECT_TRUE(mapped.localisation.hint_args.empty());
    }
}

// The reason normally serves as the hint. When it is empty a fixed sentence takes its place, while
// the message simply ends after its colon and space.
TEST(MapAppError, AuthFlowBlockedFallsBackToTheFixedHintForAnEmptyReason)
{
    auto const mapped = map_app_error(AppError::auth_flow_blocked(""));
    EXPECT_EQ(mapped.message, "이 조직은 해당 로그인 방식을 차단했습니다: ");
    EXPECT_EQ(mapped.hint, "조직 관리자에게 이 앱의 로그인 정책(보안 기본값·Conditional Access) 확인을 요청하세요.");
    // This counts UTF-8 bytes, not characters: 28 Hangul syllables at 3 bytes make 84, the middle
    // dot adds 2 and the ASCII characters 29, together 115.
    EXPECT_EQ(mapped.hint->size(), 115u);
    EXPECT_EQ(mapped.localisation.hint_key, "errors.AUTH_FLOW_BLOCKED");
}

// The hint text and the hint key are listed separately because an unknown scope changes the key
// but not the sentence.
struct ForbiddenCase {
    std::optional<std::string> scope;
    std::optional<std::string> hint;
    std::optional<std::string> hint_key;
    ErrorTextArgs hint_args;
};

// The match is exact. "VSO.Code" differs in case, "vso.code " has a trailing space and
// "vso.work_write" is not among the four, so these keep the general key and pass no arguments.
// Their hint still names the scope as given.
TEST(MapAppError, ForbiddenUsesTheScopeSentenceOnlyForTheFourKnownScopes)
{
    // An absent scope and an empty one differ: the first gives no hint at all, the second gives
    // the sentence with nothing after the colon.
    std::vector<ForbiddenCase> const cases{
        {std::nullopt, std::nullopt, std::nullopt, {}},
        {"vso.code", "필요한 스코프: vso.code", "errors.requiredScope", {{"scope", "vso.code"}}},
        {"vso.build", "필요한 스코프: vso.build", "errors.requiredScope", {{"scope", "vso.build"}}},
        {"vso.code_write", "필요한 스코프: vso.code_write", "errors.requiredScope", {{"scope", "vso.code_write"}}},
        {"vso.build_execute", "필요한 스코프: vso.build_execute", "errors.requiredScope",
         {{"scope", "vso.build_execute"}}},
        {"VSO.Code", "필요한 스코프: VSO.Code", "errors.ADO_FORBIDDEN", {}},
        {"vso.code ", "필요한 스코프: vso.code ", "errors.ADO_FORBIDDEN", {}},
        {"vso.work_write", "필요한 스코프: vso.work_write", "errors.ADO_FORBIDDEN", {}},
        {"Code(Read & Write), Build(Read & Execute)", "필요한 스코프: Code(Read & Write), Build(Read & Execute)",
         "errors.ADO_FORBIDDEN", {}},
        {"", "필요한 스코프: ", "errors.ADO_FORBIDDEN", {}},
    };
    for (auto const& row : cases) {
        // Names the row in a failure report; the placeholder keeps the absent scope apart from the
        // empty one.
        SCOPED_TRACE(row.scope.value_or("<none>"));
        auto const mapped = map_app_error(AppError::ado_forbidden(row.scope));
        EXPECT_EQ(mapped.code, "ADO_FORBIDDEN");
        EXPECT_FALSE(mapped.retryable);
        EXPECT_EQ(mapped.hint, row.hint);
        EXPECT_EQ(mapped.localisation.message_key, "errors.ADO_FORBIDDEN");
        EXPECT_EQ(mapped.localisation.hint_key, row.hint_key);
        // The "scope" argument must appear exactly when the key is "errors.requiredScope", since
        // that sentence needs a value to fill in.
        EXPECT_EQ(mapped.localisation.hint_args, row.hint_args);
    }
}

// A wait has three outcomes: none given, one the catalog sentence can name, and one too long for
// it.
struct RateLimitedCase {
    std::optional<std::uint64_t> secs;
    std::optional<std::string> hint;
    std::optional<std::string> hint_key;
    // True only in the rows whose key is "errors.retryAfter".
    bool has_seconds_arg;
};

// The limit is inclusive: 86,400 seconds, which is 24 times 3,600, still gets the catalog key and
// its argument, and 86,401 falls back to the general key. The plain hint states the seconds on
// both sides of the limit.
TEST(MapAppError, RateLimitedNamesTheWaitInTheCatalogUpToOneDay)
{
    // Zero is a real wait and gets a hint, unlike an absent value. The largest 64-bit number
    // checks that the text is formed without a sign or a loss of digits.
    std::vector<RateLimitedCase> const cases{
        {std::nullopt, std::nullopt, std::nullopt, false},
        {0, "0초 후 다시 시도됩니다.", "errors.retryAfter", true},
        {90, "90초 후 다시 시도됩니다.", "errors.retryAfter", true},
        {86'400, "86400초 후 다시 시도됩니다.", "errors.retryAfter", true},
        {86'401, "86401초 후 다시 시도됩니다.", "errors.ADO_RATE_LIMITED", false},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615초 후 다시 시도됩니다.", "errors.ADO_RATE_LIMITED", false},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.secs ? std::to_string(*row.secs) : "<none>");
        auto const mapped = map_app_error(AppError::ado_rate_limited(row.secs));
        EXPECT_EQ(mapped.message, "요청 한도를 초과했습니다");
        EXPECT_TRUE(mapped.retryable);
        EXPECT_EQ(mapped.hint, row.hint);
        EXPECT_EQ(mapped.localisation.hint_key, row.hint_key);
        // Rows without the argument end here, because the lookup below would throw on a missing
        // key.
        if (!row.has_seconds_arg) {
            EXPECT_TRUE(mapped.localisation.hint_args.empty());
            continue;
        }
        // Exactly one argument, checked first so that a missing one is reported as a failed size
        // and not as an exception from at().
        ASSERT_EQ(mapped.localisation.hint_args.size(), 1u);
        auto const& seconds = mapped.localisation.hint_args.at("seconds");
        // Checks the stored JSON type, not just the number: 90 kept as a signed integer would
        // compare equal but fail here.
        EXPECT_TRUE(seconds.is_number_unsigned());
        EXPECT_EQ(seconds.get<std::uint64_t>(), *row.secs);
    }
}

// The name opens the sentence and is followed by both forms of the Korean object particle, because
// the right one depends on the name's final sound.
TEST(MapAppError, NotFoundPutsTheNameFirstAndHasNoHint)
{
    auto const mapped = map_app_error(AppError::ado_not_found("Repository"));
    EXPECT_EQ(mapped.message, "Repository 을(를) 찾을 수 없습니다");
    EXPECT_EQ(mapped.hint, std::nullopt);
    EXPECT_FALSE(mapped.retryable);
    // Without a hint there must be no hint key either, so nothing points to a sentence that was
    // not given.
    EXPECT_EQ(mapped.localisation.hint_key, std::nullopt);
}

// Equality alone would pass if both paths were wrong in the same way, so the fields are also
// compared with fixed values.
TEST(MapInternalError, EqualsTheMappedInternalVariant)
{
    // The causes cover an empty text, plain ASCII and Korean, each of which must follow the prefix
    // unchanged.
    for (std::string_view cause : {"", "xdg-open exited with status 3", "잘못된 주소"}) {
        SCOPED_TRACE(cause);
        auto const mapped = map_internal_error(cause);
        EXPECT_EQ(mapped, map_app_error(AppError::internal(std::string(cause))));
        EXPECT_EQ(mapped.code, "INTERNAL");
        EXPECT_EQ(mapped.message, "내부 오류: " + std::string(cause));
        EXPECT_TRUE(mapped.retryable);
        EXPECT_EQ(mapped.hint, std::nullopt);
        EXPECT_EQ(mapped.localisation.message_key, "errors.INTERNAL");
    }
}

} // namespace
} // namespace brinkel
