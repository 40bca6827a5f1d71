#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "infrastructure/auth/entra_pkce/callback_request.hpp"

namespace brinkel::auth {

// The three pages the browser can be shown; Korean only, whatever the user's language.
inline constexpr std::string_view callback_empty_page =
    R"(<!doctype html><html lang="ko"><head><meta charset="utf-8"><title>Brinkel</title></head><body></body></html>)";
inline constexpr std::string_view callback_success_page =
    R"(<!doctype html><html lang="ko"><head><meta charset="utf-8"><title>Brinkel</title></head><body style="font-family:system-ui;padding:3rem"><h1>인증이 완료되었습니다</h1><p>이 창을 닫고 Brinkel로 돌아가세요.</p></body></html>)";
inline constexpr std::string_view callback_failure_page =
    R"(<!doctype html><html lang="ko"><head><meta charset="utf-8"><title>Brinkel</title></head><body style="font-family:system-ui;padding:3rem"><h1>로그인을 완료하지 못했습니다</h1><p>이 창을 닫고 Brinkel에서 다시 시도하세요.</p></body></html>)";

// A complete HTTP/1.1 answer: status line, the fixed no-store, no-sniff, locked-down CSP
// headers, "Connection: close", then the page.
std::string callback_answer(std::uint16_t status, std::string_view page);

// The answer an outcome earns: the success page, the failure page, or the empty page
// under the refusal's status.
std::string callback_answer_for(CallbackOutcome const& outcome);

} // namespace brinkel::auth
