#pragma once

#include <string_view>

#include "infrastructure/http/http_request.hpp"

namespace brinkel::auth::entra_detail {

// application/x-www-form-urlencoded as the URL standard parses it: pieces split at "&",
// empty ones skipped, name and value split at the first "=", "+" as a space, %XX decoded
// (a malformed escape kept as written), then UTF-8 with invalid bytes as U+FFFD.
http::TextPairs form_urldecode(std::string_view query);

} // namespace brinkel::auth::entra_detail
