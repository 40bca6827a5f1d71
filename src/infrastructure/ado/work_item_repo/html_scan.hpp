#pragma once

// Where the HTML tokenizer ends raw text and comments, shared by the passes that read
// work item HTML before the parser does.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brinkel::ado {

// How the tokenizer reads what follows a start tag of this (lower-case) name, outside svg
// and math; script and style are dropped with their content by the cleaner.
enum class Content : std::uint8_t { markup, dropped, rcdata, rawtext, plaintext };
Content content_after(std::string_view name);

// Where "</name" followed by a blank, "/" or ">" begins (the name compared without ASCII
// case), or the end of the input.
std::size_t raw_text_end(std::string_view html, std::size_t from, std::string_view name);

// Just past a comment that begins at `at` ("<!--"), or the end of the input.
std::size_t comment_end(std::string_view html, std::size_t at);

} // namespace brinkel::ado
