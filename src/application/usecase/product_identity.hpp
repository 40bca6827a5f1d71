#pragma once

#include <string_view>

#include "support/version.hpp"

namespace brinkel {

// The identity the program is built with; the compiled configuration carries the same.
inline constexpr std::string_view product_name = "Brinkel";
inline constexpr std::string_view product_version = project_version;
inline constexpr std::string_view app_identifier = "com.talmerc.brinkel";

} // namespace brinkel
