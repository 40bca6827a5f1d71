/*
 * Finds where raw text and comments end in HTML source and sorts element names by how their
 * content is read. It keeps no state: callers pass a position in and continue from the one
 * returned, which is the input's length when no end is found.
 */
#include "infrastructure/ado/work_item_repo/html_scan.hpp"

#include "support/ascii_case.hpp"

namespace brinkel::ado {
namespace {

constexpr auto npos = std::string_view::npos;

bool is_tag_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

} // namespace

std::size_t raw_text_end(std::string_view html, std::size_t from, std::string_view name)
{
    for (std::size_t at = html.find("</", from); at != npos; at = html.find("</", at + 2)) {
        std::size_t const after = at + 2 + name.size();
        // The name no longer fits here, so it cannot fit at a later "</" either.
        if (after > html.size())
            return html.size();
        if (equals_ignoring_ascii_case(html.substr(at + 2, name.size()), name)
            && (after == html.size() || is_tag_space(html[after]) || html[after] == '/' || html[after] == '>'))
            return at;
    }
    return html.size();
}

std::size_t comment_end(std::string_view html, std::size_t at)
{
    std::size_t const body = at + 4;
    if (html.substr(body, 1) == ">")
        return body + 1;
    if (html.substr(body, 2) == "->")
        return body + 2;
    // The search steps by one character so that extra dashes still end the comment. In "<!--a--->"
    // the pair at 5 is followed by a dash, the pair at 6 by ">", and the end is 9.
    for (std::size_t dashes = html.find("--", body); dashes != npos; dashes = html.find("--", dashes + 1)) {
        if (html.substr(dashes + 2, 1) == ">")
            return dashes + 3;
        if (html.substr(dashes + 2, 2) == "!>")
            return dashes + 4;
    }
    return html.size();
}

Content content_after(std::string_view name)
{
    if (name == "script" || name == "style")
        return Content::dropped;
    if (name == "textarea" || name == "title")
        return Content::rcdata;
    if (name == "xmp" || name == "iframe" || name == "noembed" || name == "noframes")
        return Content::rawtext;
    if (name == "plaintext")
        return Content::plaintext;
    return Content::markup;
}

} // namespace brinkel::ado
