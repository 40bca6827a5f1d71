#pragma once

// Where the HTML tokenizer ends raw text and comments, shared by the passes that read
// work item HTML before the parser does.

#include <cstddef>
#include <string_view>

namespace brinkel::ado {

// Where "</name" followed by a blank, "/" or ">" begins (the name compared without ASCII
// case), or the end of the input.
std::size_t raw_text_end(std::string_view html, std::size_t from, std::string_view name);

// Just past a comment that begins at `at` ("<!--"), or the end of the input.
std::size_t comment_end(std::string_view html, std::size_t at);

} // namespace brinkel::ado
