#pragma once

#include <cstdint>
#include <string_view>

#include "support/app_error.hpp"

namespace brinkel::auth {

// Judges an identity platform error answer (a status outside 200-299 and its body) so
// that the user learns why a sign-in or refresh failed. Never fails: a body that is not a
// JSON object counts as one without members.
AppError map_oauth_error(std::uint16_t status, std::string_view body);

// The same table for an error already taken apart: the redirect's `error` and
// `error_description` query values are judged as a status 400 answer carrying them.
AppError map_oauth_error_fields(std::uint16_t status, std::string_view error, std::string_view description);

} // namespace brinkel::auth
