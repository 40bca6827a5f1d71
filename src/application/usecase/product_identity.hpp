#pragma once

#include <string_view>

#include "support/version.hpp"

namespace brinkel {

// The identity the program is built with; the compiled configuration carries the same.
inline constexpr std::string_view product_name = "Brinkel";
inline constexpr std::string_view product_version = project_version;
inline constexpr std::string_view app_identifier = "com.talmerc.brinkel";

// The version this run answers and updates from: product_version, except that a test build
// may be started as another one (BRINKEL_TEST_VERSION), to stand in for a release it installed.
std::string_view running_version();

} // namespace brinkel
