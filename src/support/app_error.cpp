/*
 * Turns an error kind and its optional payload into a stable code, a user-facing message, a retry
 * flag and a fixed hint. One constexpr table holds a row for each kind, and the row's Carries
 * value tells which payload type the kind needs and how the message is filled. Factories build the
 * errors that carry a value, the accessors read the value back, and app_error_message joins it
 * with the row's template. A new kind needs its row at the enumerator's position and, if it
 * carries something, a factory with the matching payload type.
 */
#include "support/app_error.hpp"

#include <array>
#include <cassert>
#include <string>
#include <utility>

namespace brinkel {
namespace {

// What a variant carries; the factories and the accessors agree with this column.
enum class Carries : std::uint8_t { nothing, text, optional_text, optional_seconds, status };

// One kind's fixed facts. The views point at string literals, so what the lookup functions return
// stays valid for the whole run.
struct CatalogueRow {
    // Repeats the row's own index, which lets the compiler check the order of the table.
    AppErrorKind kind;
    std::string_view code;
    // Has to agree with the payload type the kind's factory stores; app_error_message picks the
    // accessor by this value, not by looking at the payload.
    Carries carries;
    // Belongs to the kind alone; the payload has no influence on it.
    bool retryable;
    // A template with "{}" needs a Carries value that app_error_message fills in, or the braces
    // reach the user.
    std::string_view message;   // "{}" stands for the carried value
    // Empty when the kind has no fixed advice, as for ADO_NOT_FOUND.
    std::optional<std::string_view> fixed_hint;
};

// The sign-in's redirect address (http, loopback host, no port, /callback) is written into
// AUTH_REDIRECT_MISMATCH's hint: users compare it with their Entra app registration.
constexpr std::array<CatalogueRow, app_error_kind_count> catalogue{{
    {AppErrorKind::auth_login_pending, "AUTH_LOGIN_PENDING", Carries::nothing, true,
     "인증 승인 대기 중입니다",
     std::nullopt},
    {AppErrorKind::auth_login_expired, "AUTH_LOGIN_EXPIRED", Carries::nothing, true,
     "인증이 만료되었습니다",
     "다시 로그인하세요."},
    {AppErrorKind::auth_flow_blocked, "AUTH_FLOW_BLOCKED", Carries::text, false,
     "이 조직은 해당 로그인 방식을 차단했습니다: {}",
     "조직 관리자에게 이 앱의 로그인 정책(보안 기본값·Conditional Access) 확인을 요청하세요."},
    {AppErrorKind::auth_consent_required, "AUTH_CONSENT_REQUIRED", Carries::nothing, false,
     "관리자 동의가 필요합니다",
     "조직 관리자에게 앱 사용 승인을 요청하세요. (Admin Consent 가이드 참조)"},
    {AppErrorKind::auth_not_configured, "AUTH_NOT_CONFIGURED", Carries::text, false,
     "인증 설정이 완료되지 않았습니다: {}",
     "BRINKEL_ENTRA_CLIENT_ID 환경 변수에 Entra 앱 Client ID 를 설정하세요. 설정 전에는 Personal Access Token 으로 연결할 수 있습니다."},
    {AppErrorKind::auth_token_expired, "AUTH_TOKEN_EXPIRED", Carries::nothing, false,
     "세션이 만료되었습니다",
     "세션이 만료되었습니다. 다시 로그인하세요."},
    {AppErrorKind::auth_access_denied, "AUTH_ACCESS_DENIED", Carries::nothing, true,
     "브라우저에서 로그인이 승인되지 않았습니다",
     "브라우저에서 로그인이 승인되지 않았습니다. 다시 로그인하세요."},
    {AppErrorKind::auth_grant_invalid, "AUTH_GRANT_INVALID", Carries::nothing, true,
     "인증 응답이 유효하지 않습니다",
     "인증 응답을 확인할 수 없어 로그인을 중단했습니다. 다시 로그인하세요."},
    {AppErrorKind::auth_login_in_progress, "AUTH_LOGIN_IN_PROGRESS", Carries::nothing, false,
     "이미 로그인이 진행 중입니다",
     "브라우저에서 진행 중인 로그인을 완료하거나 취소한 뒤 다시 시도하세요."},
    {AppErrorKind::auth_login_cancelled, "AUTH_LOGIN_CANCELLED", Carries::nothing, true,
     "로그인이 취소되었습니다",
     std::nullopt},
    {AppErrorKind::auth_browser_open_failed, "AUTH_BROWSER_OPEN_FAILED", Carries::nothing, true,
     "기본 브라우저를 열 수 없습니다",
     "기본 브라우저 설정을 확인한 뒤 다시 시도하세요."},
    {AppErrorKind::auth_login_timeout, "AUTH_LOGIN_TIMEOUT", Carries::nothing, true,
     "브라우저 로그인이 제한 시간 안에 완료되지 않았습니다",
     "브라우저 로그인이 5분 안에 완료되지 않았습니다. 다시 로그인하세요."},
    {AppErrorKind::auth_redirect_mismatch, "AUTH_REDIRECT_MISMATCH", Carries::nothing, false,
     "Entra 앱 등록의 리디렉션 URI가 일치하지 않습니다",
     "Entra 앱 등록의 '모바일 및 데스크톱 애플리케이션' 플랫폼에 http://localhost/callback 이 리디렉션 URI로 등록되어 있는지 확인하세요."},
    {AppErrorKind::auth_pat_invalid, "AUTH_PAT_INVALID", Carries::nothing, true,
     "PAT가 유효하지 않습니다",
     "PAT 스코프를 확인하세요: Code(Read & Write), Build(Read & Execute)"},
    {AppErrorKind::ado_unauthorized, "ADO_UNAUTHORIZED", Carries::nothing, false,
     "인증이 필요합니다",
     "세션이 만료되었습니다. 다시 로그인하세요."},
    {AppErrorKind::ado_forbidden, "ADO_FORBIDDEN", Carries::optional_text, false,
     "접근 권한이 없습니다 (필요 스코프: {})",
     std::nullopt},
    {AppErrorKind::ado_not_found, "ADO_NOT_FOUND", Carries::text, false,
     "{} 을(를) 찾을 수 없습니다",
     std::nullopt},
    {AppErrorKind::ado_rate_limited, "ADO_RATE_LIMITED", Carries::optional_seconds, true,
     "요청 한도를 초과했습니다",
     std::nullopt},
    {AppErrorKind::ado_bad_request, "ADO_BAD_REQUEST", Carries::text, false,
     "{} 요청이 유효하지 않습니다",
     "요청 대상의 상태와 권한을 새로고침한 뒤 다시 확인하세요."},
    {AppErrorKind::ado_server_error, "ADO_SERVER_ERROR", Carries::status, true,
     "Azure DevOps 서버 오류 ({})",
     std::nullopt},
    {AppErrorKind::network_offline, "NETWORK_OFFLINE", Carries::nothing, true,
     "네트워크에 연결할 수 없습니다",
     "캐시된 데이터를 표시합니다."},
    {AppErrorKind::cache_unavailable, "CACHE_UNAVAILABLE", Carries::text, true,
     "로컬 캐시를 사용할 수 없습니다: {}",
     "캐시를 끄고 원격에서 직접 조회합니다."},
    {AppErrorKind::build_log_not_available, "BUILD_LOG_NOT_AVAILABLE", Carries::nothing, false,
     "이 작업에는 표시할 실패 로그가 없습니다",
     std::nullopt},
    {AppErrorKind::build_log_expired, "BUILD_LOG_EXPIRED", Carries::nothing, false,
     "로그가 없거나 Azure DevOps 보존 기간이 지났습니다",
     "Azure DevOps 전체 로그에서 보존 상태를 확인하세요."},
    {AppErrorKind::vote_conflict, "VOTE_CONFLICT", Carries::text, true,
     "상태가 변경되었습니다: {}",
     "새로고침 후 다시 시도하세요."},
    {AppErrorKind::pipeline_requeue_rejected, "PIPELINE_REQUEUE_REJECTED", Carries::nothing, false,
     "원본 실행의 브랜치, 커밋 또는 실행 변수를 사용할 수 없습니다",
     "Azure DevOps에서 원본 브랜치, 커밋과 Pipeline 실행 변수를 확인하세요."},
    {AppErrorKind::pipeline_requeue_conflict, "PIPELINE_REQUEUE_CONFLICT", Carries::nothing, false,
     "원본 실행의 상태 또는 Pipeline Queue 조건이 변경되었습니다",
     "Pipeline 실행 목록과 Queue 상태를 새로고침하세요."},
    {AppErrorKind::pipeline_delete_forbidden, "PIPELINE_DELETE_FORBIDDEN", Carries::nothing, false,
     "이 실행을 삭제할 권한이 없습니다",
     "Azure DevOps의 Delete builds 권한을 확인하세요."},
    {AppErrorKind::pipeline_delete_not_found, "PIPELINE_DELETE_NOT_FOUND", Carries::nothing, false,
     "삭제할 실행을 찾을 수 없습니다",
     "실행 목록을 새로고침하세요."},
    {AppErrorKind::pipeline_delete_conflict, "PIPELINE_DELETE_CONFLICT", Carries::nothing, false,
     "진행 중이거나 보존 중인 실행은 삭제할 수 없습니다",
     "실행 상태와 Azure DevOps 보존 설정을 확인한 뒤 목록을 새로고침하세요."},
    {AppErrorKind::pr_complete_in_progress, "PR_COMPLETE_IN_PROGRESS", Carries::nothing, false,
     "PR 완료 요청이 이미 진행 중입니다",
     std::nullopt},
    {AppErrorKind::pr_source_changed, "PR_SOURCE_CHANGED", Carries::nothing, false,
     "PR에 새 커밋이 추가되었습니다",
     "새 변경 내용을 확인한 뒤 PR 완료 창을 다시 여세요."},
    {AppErrorKind::pr_complete_forbidden, "PR_COMPLETE_FORBIDDEN", Carries::nothing, false,
     "현재 계정에 PR 완료 권한이 없습니다",
     "Azure DevOps에서 현재 계정의 PR 완료 권한을 확인하세요."},
    {AppErrorKind::pr_not_found, "PR_NOT_FOUND", Carries::nothing, false,
     "완료할 PR을 찾을 수 없습니다",
     "PR 목록을 새로고침해 주세요."},
    {AppErrorKind::pr_policy_rejected, "PR_POLICY_REJECTED", Carries::nothing, false,
     "Azure DevOps 정책이 PR 완료를 거부했습니다",
     "Azure DevOps에서 필수 정책과 리뷰 상태를 확인하세요."},
    {AppErrorKind::pr_merge_conflict, "PR_MERGE_CONFLICT", Carries::nothing, false,
     "병합 충돌로 PR을 완료할 수 없습니다",
     "Azure DevOps에서 충돌을 해결한 뒤 다시 시도하세요."},
    {AppErrorKind::pr_complete_failed, "PR_COMPLETE_FAILED", Carries::nothing, true,
     "Azure DevOps에서 PR 완료에 실패했습니다",
     "원격 상태를 새로고침한 뒤 다시 시도하세요."},
    {AppErrorKind::pr_complete_unknown, "PR_COMPLETE_UNKNOWN", Carries::nothing, false,
     "PR 완료 결과를 확인할 수 없습니다",
     "다시 완료하지 말고 먼저 원격 상태를 새로고침하세요."},
    {AppErrorKind::work_item_scope_required, "WORK_ITEM_SCOPE_REQUIRED", Carries::nothing, false,
     "Work Item 접근 권한이 필요합니다",
     "PAT에 Work Items(Read & Write) 권한을 추가한 뒤 다시 연결하세요."},
    {AppErrorKind::work_item_revision_conflict, "WORK_ITEM_REVISION_CONFLICT", Carries::nothing, true,
     "Work Item이 다른 곳에서 변경되었습니다",
     "최신 Work Item을 불러온 뒤 상태 변경을 다시 시도하세요."},
    {AppErrorKind::work_item_metadata_unavailable, "WORK_ITEM_METADATA_UNAVAILABLE", Carries::nothing, true,
     "Work Item 상태 메타데이터를 불러올 수 없습니다",
     "Work Item 메타데이터를 새로고침하세요."},
    {AppErrorKind::work_item_not_found, "WORK_ITEM_NOT_FOUND", Carries::nothing, false,
     "Work Item을 찾을 수 없습니다",
     "목록으로 돌아가 새로고침하세요."},
    {AppErrorKind::work_item_rule_rejected, "WORK_ITEM_RULE_REJECTED", Carries::nothing, false,
     "프로세스 규칙이 상태 변경을 거부했습니다",
     "Azure DevOps의 상태 전환 규칙을 확인하세요."},
    {AppErrorKind::work_item_comment_outcome_unknown, "WORK_ITEM_COMMENT_OUTCOME_UNKNOWN", Carries::nothing, false,
     "댓글 등록 결과를 확인할 수 없습니다",
     "같은 댓글을 다시 보내기 전에 댓글 목록을 새로고침하세요."},
    {AppErrorKind::work_item_content_too_large, "WORK_ITEM_CONTENT_TOO_LARGE", Carries::nothing, false,
     "Work Item 내용이 허용 크기를 초과했습니다",
     "내용을 줄인 뒤 다시 시도하세요."},
    {AppErrorKind::work_item_relation_changed, "WORK_ITEM_RELATION_CHANGED", Carries::nothing, true,
     "연결 목록이 변경되었습니다",
     "연결 목록을 새로고침한 뒤 다시 시도하세요."},
    {AppErrorKind::work_item_relation_out_of_scope, "WORK_ITEM_RELATION_OUT_OF_SCOPE", Carries::nothing, false,
     "항목에 접근할 수 없거나 더 이상 존재하지 않습니다",
     "Azure DevOps에서 열어 확인하세요."},
    {AppErrorKind::mapping_failed, "MAPPING_FAILED", Carries::text, false,
     "응답 해석 실패: {}",
     std::nullopt},
    {AppErrorKind::internal, "INTERNAL", Carries::text, true,
     "내부 오류: {}",
     std::nullopt},
    {AppErrorKind::write_outcome_unknown, "WRITE_OUTCOME_UNKNOWN", Carries::nothing, false,
     "요청이 반영되었는지 확인할 수 없습니다",
     "다시 보내지 말고 먼저 새로고침해 반영 여부를 확인하세요."},
}};

// Proves at compile time that a kind's number is also its row index, which row_of relies on. A row
// left off the end is caught too: the array fills the gap with zeroed rows, whose kind 0 differs
// from their index.
constexpr bool catalogue_in_declared_order()
{
    for (std::size_t tag = 0; tag < catalogue.size(); ++tag) {
        if (static_cast<std::size_t>(catalogue[tag].kind) != tag)
            return false;
    }
    return true;
}
// Swapping two rows stops the build here; without this check the two kinds would trade codes and
// messages unnoticed.
static_assert(catalogue_in_declared_order());

// ADO_FORBIDDEN is the one variant with an optional text; without it the sentence loses
// its parenthesis as well as the value.
constexpr std::string_view forbidden_without_scope = "접근 권한이 없습니다";

// Finds the row by direct indexing, with no search and no range check, so kind has to be a
// declared enumerator.
CatalogueRow const& row_of(AppErrorKind kind)
{
    return catalogue[static_cast<std::size_t>(kind)];
}

// The template's "{}" replaced by the value; a template without one is the whole message.
std::string fill_in(std::string_view message, std::string_view value)
{
    // Only the first "{}" counts. In "{} 요청이 유효하지 않습니다" it is at 0, so the value opens the
    // sentence and the rest is taken from offset 2.
    auto const at = message.find("{}");
    if (at == std::string_view::npos)
        return std::string(message);
    std::string filled;
    filled.reserve(message.size() + value.size());
    // The value is appended and not scanned again, so braces inside it stay as they are. When "{}"
    // ends the template, as in "내부 오류: {}", at + 2 equals the size and substr gives an empty tail.
    filled.append(message.substr(0, at)).append(value).append(message.substr(at + 2));
    return filled;
}

} // namespace

// For kinds that carry nothing. The assert catches a kind that should have come from its factory,
// but only in builds where NDEBUG is not defined.
AppError::AppError(AppErrorKind kind)
    : kind_(kind)
{
    assert(row_of(kind).carries == Carries::nothing);
}

// Does not compare the payload with the table row; the factories below keep the two in step by
// pairing each kind with the type its Carries value stands for.
AppError::AppError(AppErrorKind kind, Payload payload)
    : kind_(kind)
    , payload_(std::move(payload))
{
}

// Like the other text factories, it takes the string by value and moves it into the payload.
// Naming the alternative with in_place_type matters because the payload can hold both a plain and
// an optional string, which the accessors tell apart by type.
AppError AppError::auth_flow_blocked(std::string reason)
{
    return {AppErrorKind::auth_flow_blocked, Payload(std::in_place_type<std::string>, std::move(reason))};
}

AppError AppError::auth_not_configured(std::string what)
{
    return {AppErrorKind::auth_not_configured, Payload(std::in_place_type<std::string>, std::move(what))};
}

// A missing scope still selects the optional-string alternative, so scope() then returns a pointer
// to an empty optional and not null.
AppError AppError::ado_forbidden(std::optional<std::string> scope)
{
    return {AppErrorKind::ado_forbidden, Payload(std::in_place_type<std::optional<std::string>>, std::move(scope))};
}

AppError AppError::ado_not_found(std::string what)
{
    return {AppErrorKind::ado_not_found, Payload(std::in_place_type<std::string>, std::move(what))};
}

// The wait may be unknown; nullopt is stored as such and does not become 0 seconds.
AppError AppError::ado_rate_limited(std::optional<std::uint64_t> retry_after_secs)
{
    return {AppErrorKind::ado_rate_limited, Payload(std::in_place_type<std::optional<std::uint64_t>>, retry_after_secs)};
}

AppError AppError::ado_bad_request(std::string what)
{
    return {AppErrorKind::ado_bad_request, Payload(std::in_place_type<std::string>, std::move(what))};
}

// Keeps the number itself; it turns into text only when the message is built.
AppError AppError::ado_server_error(std::uint16_t status)
{
    return {AppErrorKind::ado_server_error, Payload(std::in_place_type<std::uint16_t>, status)};
}

AppError AppError::cache_unavailable(std::string cause)
{
    return {AppErrorKind::cache_unavailable, Payload(std::in_place_type<std::string>, std::move(cause))};
}

AppError AppError::vote_conflict(std::string what)
{
    return {AppErrorKind::vote_conflict, Payload(std::in_place_type<std::string>, std::move(what))};
}

AppError AppError::mapping_failed(std::string what)
{
    return {AppErrorKind::mapping_failed, Payload(std::in_place_type<std::string>, std::move(what))};
}

AppError AppError::internal(std::string cause)
{
    return {AppErrorKind::internal, Payload(std::in_place_type<std::string>, std::move(cause))};
}

// The view points into this error's payload, so it must not outlive the error. Kinds that hold no
// plain string give an empty view, and ADO_FORBIDDEN is one of them, since its text is an optional
// string read through scope().
std::string_view AppError::text() const
{
    if (auto const* text = std::get_if<std::string>(&payload_))
        return *text;
    return {};
}

// Has three outcomes: null when the error holds no optional string, a pointer to an empty optional
// when the scope is unknown, and a pointer to the scope itself. The pointer is valid only as long
// as the error is.
std::optional<std::string> const* AppError::scope() const
{
    return std::get_if<std::optional<std::string>>(&payload_);
}

// Folds two cases into nullopt: an error of another kind, and a rate limit without a known wait.
// Callers who need to tell them apart have to check kind().
std::optional<std::uint64_t> AppError::retry_after_secs() const
{
    if (auto const* secs = std::get_if<std::optional<std::uint64_t>>(&payload_))
        return *secs;
    return std::nullopt;
}

// 0 means that the error holds no status.
std::uint16_t AppError::status() const
{
    if (auto const* status = std::get_if<std::uint16_t>(&payload_))
        return *status;
    return 0;
}

std::string_view app_error_code(AppErrorKind kind)
{
    return row_of(kind).code;
}

// Two errors of the same kind share one code, whatever values they carry.
std::string_view app_error_code(AppError const& error)
{
    return app_error_code(error.kind());
}

// Builds the sentence from the row's template and, where the kind has one, the carried value. The
// fixed hint is not part of it and has to be fetched separately.
std::string app_error_message(AppError const& error)
{
    auto const& row = row_of(error.kind());
    switch (row.carries) {
    case Carries::nothing:
    // The seconds are left out of the sentence, whose template has no place for them;
    // retry_after_secs() gives them.
    case Carries::optional_seconds:
        return std::string(row.message);
    case Carries::text:
        return fill_in(row.message, error.text());
    case Carries::optional_text: {
        auto const* scope = error.scope();
        // Both tests are needed before the double dereference below. A scope that is present but
        // empty passes them and leaves nothing after the colon in the parenthesis.
        if (scope == nullptr || !scope->has_value())
            return std::string(forbidden_without_scope);
        return fill_in(row.message, **scope);
    }
    case Carries::status:
        // A status of 503 gives "Azure DevOps 서버 오류 (503)".
        return fill_in(row.message, std::to_string(error.status()));
    }
    // Reached only if carries holds none of the listed values, as every case above returns. A new
    // Carries value without a case would end here and show its template unfilled.
    return std::string(row.message);
}

// Answers by kind: true for NETWORK_OFFLINE, false for ADO_NOT_FOUND. It says nothing about how
// long to wait, which for a rate limit comes from retry_after_secs().
bool app_error_retryable(AppErrorKind kind)
{
    return row_of(kind).retryable;
}

// Returns nullopt, not an empty string, for kinds without a hint. The text is the same for each
// error of a kind and has no placeholder to fill.
std::optional<std::string_view> app_error_fixed_hint(AppErrorKind kind)
{
    return row_of(kind).fixed_hint;
}

} // namespace brinkel
