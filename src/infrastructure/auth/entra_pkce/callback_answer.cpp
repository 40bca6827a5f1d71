/*
 * Turns the verdict on a callback request into the full text of an HTTP answer, choosing status
 * and page by the outcome's type and using one formatter so that the headers stay the same.
 */
#include "infrastructure/auth/entra_pkce/callback_answer.hpp"

#include <fmt/format.h>

namespace brinkel::auth {
namespace {

// A status outside this list still gets a well-formed status line.
std::string_view reason_phrase(std::uint16_t status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Error";
    }
}

// std::visit needs an overload for each alternative, so a new outcome type does not compile until
// it has an answer here.
struct AnswerFor {
    std::string operator()(CallbackCode const&) const { return callback_answer(200, callback_success_page); }
    std::string operator()(CallbackFailed const&) const { return callback_answer(400, callback_failure_page); }
    std::string operator()(CallbackRefused const& refused) const
    {
        return callback_answer(refused.status, callback_empty_page);
    }
};

} // namespace

std::string callback_answer(std::uint16_t status, std::string_view page)
{
    // page.size() counts bytes, as Content-Length must, so multi-byte Korean text is measured
    // correctly. The policy allows inline styles because two of the pages carry a style attribute.
    return fmt::format("HTTP/1.1 {} {}\r\n"
                       "Content-Type: text/html; charset=utf-8\r\n"
                       "Content-Length: {}\r\n"
                       "Cache-Control: no-store\r\n"
                       "Pragma: no-cache\r\n"
                       "X-Content-Type-Options: nosniff\r\n"
                       "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; frame-ancestors "
                       "'none'; base-uri 'none'\r\n"
                       "Connection: close\r\n"
                       "\r\n"
                       "{}",
                       status, reason_phrase(status), page.size(), page);
}

std::string callback_answer_for(CallbackOutcome const& outcome) { return std::visit(AnswerFor{}, outcome); }

} // namespace brinkel::auth
