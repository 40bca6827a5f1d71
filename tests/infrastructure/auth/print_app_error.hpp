#pragma once

#include <ostream>

#include "support/app_error.hpp"

namespace brinkel {

// Readable failures in test output: the code and the display text.
inline void PrintTo(AppError const& error, std::ostream* out)
{
    *out << app_error_code(error) << " (" << app_error_message(error) << ")";
}

} // namespace brinkel
