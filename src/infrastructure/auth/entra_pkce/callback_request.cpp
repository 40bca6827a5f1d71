/*
 * Decides what one HTTP request to the loopback address means for a sign-in. The head is cut into
 * lines and the first line into words; method, path and Host are checked before the query is
 * decoded. The state is compared next, and an error or a code in the query counts only after that.
 * The head is handled as views into the caller's text, while the decoded query values are owned
 * strings that can be moved into the outcome.
 */
#include "infrastructure/auth/entra_pkce/callback_request.hpp"

#include <optional>
#include <vector>

#include "domain/white_space.hpp"
#include "infrastructure/auth/entra_pkce/form_decoding.hpp"
#include "infrastructure/auth/entra_pkce/oauth_error.hpp"
#include "support/ascii_case.hpp"

namespace brinkel::auth {
namespace {


// Keeps empty pieces: "a,,b" split at a comma gives "a", "" and "b". Empty text gives one empty
// piece, so the result always has a front element.
std::vector<std::string_view> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t const at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

// Looks at every byte, so the time taken does not tell how much of a guess was right.
bool equals_in_constant_time(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered with OR and judged after the loop; leaving at the first mismatch
    // would make the time depend on its position.
    unsigned difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return difference == 0;
}

std::optional<std::string_view> host_header(std::vector<std::string_view> const& lines)
{
    // Index 0 is the request line, not a header.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view const line = lines[i];
        if (line.empty())
            break;
        // The cut is at the first colon, so "Host: localhost:5000" keeps its port in the value.
        std::size_t const colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        if (equals_ignoring_ascii_case(trim_white_space(line.substr(0, colon)), "host"))
            return trim_white_space(line.substr(colon + 1));
    }
    return std::nullopt;
}

} // namespace

CallbackOutcome parse_pkce_callback(std::string_view request, std::string_view expected_host,
                                    std::string_view expected_state)
{
    auto const lines = split(request, "\r\n");
    auto const request_line = split(lines.front(), " ");
    if (request_line.size() < 3)
        return CallbackRefused{400};
    std::string_view const method = request_line[0];
    std::string_view const target = request_line[1];
    std::string_view const version = request_line[2];
    if (version.size() <= 4 || !version.starts_with("HTTP/"))
        return CallbackRefused{400};

    std::size_t const question = target.find('?');
    // Without a question mark the position is npos, and substr then takes the whole target.
    std::string_view const path = target.substr(0, question);
    std::string_view const query = question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
    auto const host = host_header(lines);

    if (method != "GET")
        return CallbackRefused{405};
    if (path != "/callback")
        return CallbackRefused{404};
    if (!host || !equals_ignoring_ascii_case(*host, expected_host))
        return CallbackRefused{400};

    // Codes and states are gathered in lists so that repeats show; a repeated error keeps its last
    // value.
    std::vector<std::string> codes;
    std::vector<std::string> states;
    std::optional<std::string> error;
    std::optional<std::string> error_description;
    for (auto& [key, value] : entra_detail::form_urldecode(query)) {
        if (key == "code")
            codes.push_back(std::move(value));
        else if (key == "state")
            states.push_back(std::move(value));
        else if (key == "error")
            error = std::move(value);
        else if (key == "error_description")
            error_description = std::move(value);
    }

    // Two states are refused even if one of them matches.
    if (states.size() != 1 || !equals_in_constant_time(states.front(), expected_state))
        return CallbackRefused{400};
    // An error wins over a code in the same query.
    if (error)
        return CallbackFailed{map_oauth_error_fields(400, *error, error_description.value_or(""))};
    // The state has matched by now, so a missing, repeated or empty code ends the sign-in instead
    // of counting as a refusal.
    if (codes.size() != 1 || codes.front().empty())
        return CallbackFailed{AppError(AppErrorKind::auth_grant_invalid)};
    return CallbackCode{std::move(codes.front())};
}

} // namespace brinkel::auth
