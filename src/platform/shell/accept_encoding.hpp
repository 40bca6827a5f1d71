#pragma once

#include <string_view>

namespace brinkel::platform {

// Whether an `Accept-Encoding` value takes Brotli ("br"): named, or covered by "*", with a
// weight above zero. An absent or empty header takes only the bytes as they are.
bool accepts_brotli(std::string_view accept_encoding);

} // namespace brinkel::platform
