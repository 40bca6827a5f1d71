#pragma once

// Work item HTML is written by other people: only an allow-listed rebuild of it leaves the
// back end. A real HTML5 parser reads it, so the cleaner sees the elements a browser would.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brinkel::ado {

inline constexpr std::size_t work_item_html_limit = 262'144;
inline constexpr std::size_t work_item_preview_chars = 600;

struct CleanedHtml {
    std::string html;
    bool truncated = false; // cut before cleaning
};

struct PlainText {
    std::string text;
    bool truncated = false; // more characters followed
};

// The longest prefix of at most `limit` bytes that ends on a character boundary.
std::string_view cut_at_char_boundary(std::string_view text, std::size_t limit);

// The allowed elements and attributes only, every link with rel="noopener noreferrer",
// URL attributes only with http, https or mailto (or relative, not scheme-relative).
CleanedHtml sanitize_work_item_html(std::optional<std::string> html);

// The text of the HTML with every element removed (script and style with their content),
// white space collapsed, at most 600 characters.
PlainText work_item_description_text(std::optional<std::string_view> html);

// What the parser builds from the HTML on the cleaning road (the same cut and pre-passes),
// counted, so that tests and benchmarks can hold the tree's size without a clock.
struct HtmlTreeCounts {
    std::size_t tags = 0;        // start and end tags of the input ("<" then a letter or "/")
    std::size_t nodes = 0;       // elements and texts of the parsed tree
    std::size_t depth = 0;       // the deepest element, the fragment's root not counted
    std::size_t peak_bytes = 0;  // most memory the parser held at once
    std::size_t cleaned_bytes = 0; // length of the cleaned HTML
    std::size_t walk_steps = 0;  // stack and list entries the parser's walks visit
};
HtmlTreeCounts count_html_tree(std::string_view html);

} // namespace brinkel::ado
