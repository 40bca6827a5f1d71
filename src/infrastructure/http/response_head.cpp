/*
 * Picks two headers out of a response while its lines arrive one by one. Values are stored as
 * received apart from trimmed blanks, and are judged when an accessor asks for them. So an
 * unusable value reads as absent instead of failing the response.
 */
#include "infrastructure/http/response_head.hpp"

#include "infrastructure/http/header_rules.hpp"

namespace brinkel::http {
namespace {

std::string_view trim_blanks(std::string_view text)
{
    auto const blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

void ResponseHeadReader::line(std::string_view raw)
{
    if (raw.starts_with("HTTP/")) {
        retry_after_.reset();
        continuation_token_.reset();
        return;
    }
    auto const colon = raw.find(':');
    // Skips the blank line that ends a head, and a line with no name before the colon.
    if (colon == std::string_view::npos || colon == 0)
        return;
    auto const name = raw.substr(0, colon);
    auto const value = trim_blanks(raw.substr(colon + 1));
    if (header_name_equals(name, "retry-after")) {
        // Tests presence, not usability: if "soon" comes first and "5" second, "soon" stays and
        // retry_after_secs() gives none.
        if (!retry_after_)
            retry_after_ = std::string(value);
    } else if (header_name_equals(name, "x-ms-continuationtoken")) {
        if (!continuation_token_)
            continuation_token_ = std::string(value);
    }
}

std::optional<std::uint64_t> ResponseHeadReader::retry_after_secs() const
{
    if (!retry_after_)
        return std::nullopt;
    return parse_retry_after(*retry_after_);
}

std::optional<std::string> ResponseHeadReader::continuation_token() const
{
    if (!continuation_token_ || !is_visible_ascii_text(*continuation_token_))
        return std::nullopt;
    return continuation_token_;
}

} // namespace brinkel::http
