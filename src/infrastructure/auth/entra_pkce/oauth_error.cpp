/*
 * Maps an identity platform error to the application's own error kinds. The body form pulls two
 * string members out of the JSON and hands them to the field form, which is an ordered list of
 * tests where the first match wins. Specific AADSTS codes in the description come before most of
 * the general `error` words, and the status counts only when neither has matched.
 */
#include "infrastructure/auth/entra_pkce/oauth_error.hpp"

#include <array>
#include <initializer_list>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/ascii_case.hpp"
#include "support/json/value_tree.hpp"

namespace brinkel::auth {
namespace {

constexpr std::string_view security_defaults_text =
    "조직의 보안 기본값이 인증을 차단했습니다(AADSTS530035). 조직 관리자에게 정책 확인을 요청하거나 Personal Access "
    "Token으로 연결하세요.";
constexpr std::string_view conditional_access_text =
    "조직 정책(Conditional Access)이 이 로그인을 차단했습니다. 조직 관리자에게 정책 확인을 요청하거나 Personal Access "
    "Token으로 연결하세요.";
constexpr std::string_view app_registration_text = "Entra 앱 등록(Client ID) 설정을 확인하세요";

// Looked for as case-sensitive substrings of the description, hence the two spellings of the last
// entry.
constexpr std::array<std::string_view, 9> policy_block_markers{
    "AADSTS50005", "AADSTS50076", "AADSTS53000", "AADSTS53001", "AADSTS53002",
    "AADSTS53003", "AADSTS50158", "Conditional Access", "conditional access",
};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> words)
{
    for (auto const word : words)
        if (text == word)
            return true;
    return false;
}

// Only an upper-case ASCII letter lower-cases into the letters of "device code": the one
// other candidate, U+0130, becomes "i" plus a combining dot, which cannot continue with
// "ce". So ASCII lower-casing finds exactly what Unicode lower-casing would.
bool mentions_device_code(std::string_view description)
{
    return contains(ascii_lower(description), "device code");
}

// The view points into `object`, which must outlive it. A missing member, or one that is not a
// string, reads as empty.
std::string_view string_member(nlohmann::json const& object, char const* name)
{
    if (!object.is_object())
        return {};
    auto const found = object.find(name);
    if (found == object.end() || !found->is_string())
        return {};
    return found->get_ref<std::string const&>();
}

} // namespace

AppError map_oauth_error_fields(std::uint16_t status, std::string_view error, std::string_view description)
{
    if (contains(description, "AADSTS50011"))
        return AppError(AppErrorKind::auth_redirect_mismatch);
    // Must come before the marker loop: "AADSTS53003" is a prefix of this code, so the loop would
    // match it too and give the Conditional Access text instead.
    if (contains(description, "AADSTS530035"))
        return AppError::auth_flow_blocked(std::string(security_defaults_text));
    if (is_one_of(error, {"consent_required", "admin_consent_required"}))
        return AppError(AppErrorKind::auth_consent_required);
    if (contains(description, "AADSTS65001") || contains(description, "AADSTS90094"))
        return AppError(AppErrorKind::auth_consent_required);
    // Runs before the `error` words are judged, so an "invalid_grant" whose description has
    // AADSTS50076 is reported as a policy block, not as a bad grant.
    for (auto const marker : policy_block_markers)
        if (contains(description, marker))
            return AppError::auth_flow_blocked(std::string(conditional_access_text));
    // Has to precede the general "unauthorized_client" case below, which would blame the app
    // registration.
    if (error == "unauthorized_client" && mentions_device_code(description))
        return AppError::auth_flow_blocked(std::string(conditional_access_text));
    if (is_one_of(error, {"slow_down", "authorization_pending"}))
        return AppError(AppErrorKind::auth_login_pending);
    if (is_one_of(error, {"code_expired", "expired_token"}))
        return AppError(AppErrorKind::auth_login_expired);
    if (is_one_of(error, {"authorization_declined", "access_denied"}))
        return AppError(AppErrorKind::auth_access_denied);
    // One word covers two cases: a description with AADSTS70019 or "expired" means the login ran
    // out, and anything else means the grant itself was refused.
    if (error == "invalid_grant") {
        bool const expired = contains(description, "AADSTS70019") || contains(description, "expired");
        return AppError(expired ? AppErrorKind::auth_login_expired : AppErrorKind::auth_grant_invalid);
    }
    if (is_one_of(error, {"invalid_client", "unauthorized_client"}))
        return AppError::auth_not_configured(std::string(app_registration_text));
    // From here the status decides, so a 503 with an unknown `error` word is a server error and
    // the word is dropped.
    if (status == 429)
        return AppError::ado_rate_limited(std::nullopt);
    if (status >= 500 && status <= 599)
        return AppError::ado_server_error(status);
    if (!error.empty())
        return AppError::internal(std::string(error));
    return AppError::internal(fmt::format("HTTP {}", status));
}

AppError map_oauth_error(std::uint16_t status, std::string_view body)
{
    // Kept in a local because both views passed on point into it. A body that does not parse
    // becomes an empty object, so a bare 400 ends as "HTTP 400".
    auto const parsed = json::parse_json_document(body).value_or(nlohmann::json::object());
    return map_oauth_error_fields(status, string_member(parsed, "error"), string_member(parsed, "error_description"));
}

} // namespace brinkel::auth
