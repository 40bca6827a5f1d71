#pragma once

#include <string>
#include <string_view>

namespace brinkel::http {

// "Brinkel/" followed by the version.
std::string brinkel_user_agent(std::string_view version);

} // namespace brinkel::http
