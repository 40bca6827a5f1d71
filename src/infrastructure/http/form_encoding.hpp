#pragma once

#include <string>

#include "infrastructure/http/http_request.hpp"

namespace brinkel::http {

// application/x-www-form-urlencoded as browsers serialise it: key=value joined by "&",
// a space as "+", everything but letters, digits and *-._ as upper-case %XX.
std::string form_urlencode(TextPairs const& pairs);

} // namespace brinkel::http
