#pragma once

// A bound on how deep work item HTML nests before it reaches the HTML parser, whose work
// grows with the square of the depth for some elements (26,000 nested <b> take seconds).

#include <cstddef>
#include <string>
#include <string_view>

namespace brinkel::ado {

// Browsers build no deeper trees either.
inline constexpr std::size_t work_item_html_depth_limit = 512;

// The markup unchanged where it nests no deeper than the limit. Deeper elements lose their
// tags and keep their text (script and style lose their content as well, as cleaning drops
// it); comments there are dropped and a "<" of the text there is written "&lt;", so that
// no tag can form where tags were taken out.
std::string bound_html_nesting(std::string_view html, std::size_t depth_limit = work_item_html_depth_limit);

} // namespace brinkel::ado
