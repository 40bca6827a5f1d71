#pragma once

#include <string_view>

#include "support/app_error.hpp"

namespace brinkel::auth {

// A failure of the keyring itself, with the keyring's own description of it.
AppError keyring_failure(std::string_view description);

// A manifest that does not parse, a missing chunk or a digest that does not match.
AppError keyring_data_corrupted();

// A value that needs more chunk entries than a manifest may name.
AppError keyring_value_too_large();

} // namespace brinkel::auth
