/*
 * Formats the version exactly as given, so an empty one leaves "Brinkel/".
 */
#include "infrastructure/http/user_agent.hpp"

#include <fmt/format.h>

namespace brinkel::http {

std::string brinkel_user_agent(std::string_view version) { return fmt::format("Brinkel/{}", version); }

} // namespace brinkel::http
