#pragma once

#include <string_view>

namespace brinkel::auth::entra_detail {

// Without the leading and trailing Unicode White_Space characters; bytes that are not
// well-formed UTF-8 count as content.
std::string_view trim_unicode_white_space(std::string_view text);

} // namespace brinkel::auth::entra_detail
