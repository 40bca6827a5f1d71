#pragma once

#include <string>

#include "support/app_error.hpp"

namespace brinkel {

// The reason a desktop opener gave, as the text of the internal error its command answers.
std::string opener_failure_cause(AppError const& failure);

} // namespace brinkel
