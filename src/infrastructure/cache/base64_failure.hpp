#pragma once

#include <string>
#include <string_view>

namespace brinkel::cache {

// Why strict, padded, standard-alphabet Base64 refused the text, in the words of a
// decoder's message: "Invalid symbol 46, offset 3.", "Invalid padding", ...
std::string describe_base64_failure(std::string_view text);

} // namespace brinkel::cache
