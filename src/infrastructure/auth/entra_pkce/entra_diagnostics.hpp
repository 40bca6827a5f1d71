#pragma once

#include <string_view>

namespace brinkel::auth {

// The module path that the sign-in's diagnostic events carry as their target.
inline constexpr std::string_view entra_pkce_target = "brinkel_lib::infrastructure::auth::entra_pkce";

} // namespace brinkel::auth
