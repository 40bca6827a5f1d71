/*
 * Works out from raw HTTP request bytes, possibly still arriving, whether the head is within
 * bounds and how much of the body is there. `framing_of` finds the body's start and declared
 * length, which `whole_body` and `small_body_still_to_come` compare with the bytes at hand. No
 * state is kept between calls, and returned views point into the caller's buffer.
 */
#include "platform/shell/request_head.hpp"

#include <algorithm>
#include <charconv>

#include "support/ascii_case.hpp"

namespace brinkel::platform {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

RequestHeadState judge_request_head(std::string_view received)
{
    auto const line_end = received.find("\r\n");
    // Until a line end shows up, all bytes so far count as the line: 8193 without one are refused,
    // while a line end at 8192 passes.
    if (line_end == std::string_view::npos ? received.size() > max_request_line_bytes
                                           : line_end > max_request_line_bytes)
        return RequestHeadState::line_too_long;
    auto const head_end = received.find("\r\n\r\n");
    // The 4 bytes of the blank line count too, so a `head_end` of 32764 just fits.
    if (head_end == std::string_view::npos ? received.size() > max_request_head_bytes
                                           : head_end + 4 > max_request_head_bytes)
        return RequestHeadState::head_too_large;
    return head_end == std::string_view::npos ? RequestHeadState::incomplete : RequestHeadState::complete;
}

namespace {

struct Framing {
    std::size_t body_at = 0;
    std::optional<std::size_t> length;
};

// Where a whole head's body starts and its one Content-Length; none for a head that has not
// all come, has a transfer coding or a length that is not one plain number.
std::optional<Framing> framing_of(std::string_view received)
{
    auto const head_end = received.find("\r\n\r\n");
    if (head_end == std::string_view::npos)
        return std::nullopt;
    // Keeps the last field's line end, so every search in the loop finds one. For "GET /
    // HTTP/1.1\r\nHost: a\r\n\r\n", `head_end` is 23, the fields are "Host: a\r\n" and the body
    // starts at 27.
    std::string_view fields = received.substr(0, head_end + 2);
    fields.remove_prefix(std::min(fields.size(), fields.find("\r\n") + 2)); // the request line
    Framing framing{head_end + 4, std::nullopt};
    while (!fields.empty()) {
        auto const line_end = fields.find("\r\n");
        std::string_view const line = fields.substr(0, line_end);
        fields.remove_prefix(line_end + 2);
        auto const colon = line.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        std::string_view const name = trimmed(line.substr(0, colon));
        std::string_view const value = trimmed(line.substr(colon + 1));
        if (equals_ignoring_ascii_case(name, "Transfer-Encoding"))
            return std::nullopt;
        if (!equals_ignoring_ascii_case(name, "Content-Length"))
            continue;
        std::size_t parsed = 0;
        auto const [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
        // Refuses a second length even when equal, and also "+5", "5, 5" and a number too large
        // for `size_t`.
        if (framing.length || value.empty() || error != std::errc{} || end != value.data() + value.size())
            return std::nullopt;
        framing.length = parsed;
    }
    return framing;
}

} // namespace

std::optional<std::string_view> whole_body(std::string_view received)
{
    auto const framing = framing_of(received);
    if (!framing || !framing->length)
        return std::nullopt;
    std::string_view const body = received.substr(framing->body_at);
    // A length of 0 with nothing after the head gives an empty body, which differs from none.
    if (*framing->length != body.size())
        return std::nullopt;
    return body;
}

std::size_t small_body_still_to_come(std::string_view received)
{
    auto const framing = framing_of(received);
    if (!framing || !framing->length || *framing->length > small_body_bytes)
        return 0;
    std::size_t const got = received.size() - framing->body_at;
    // The comparison keeps the unsigned subtraction from wrapping: of 10 declared bytes, 4
    // received leave 6, and 12 leave 0.
    return got < *framing->length ? *framing->length - got : 0;
}

} // namespace brinkel::platform
