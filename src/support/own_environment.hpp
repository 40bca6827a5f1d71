#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brinkel {

// Variables the program sets for itself and its web engine's processes only. Their names are
// kept in one more variable, so that each of the program's modules finds them; what the program
// launches for the user (the browser) starts without them.
inline constexpr char const* own_environment_list = "BRINKEL_OWN_ENVIRONMENT";

// Sets `name` unless the environment has it already, and lists it.
void set_own_environment(std::string const& name, std::string const& value);

// The listed names, the list's own among them; empty when nothing was set.
std::vector<std::string> own_environment_names();

// The names listed in `list`, which separates them with ':'.
std::vector<std::string> own_environment_names(std::string_view list);

} // namespace brinkel
