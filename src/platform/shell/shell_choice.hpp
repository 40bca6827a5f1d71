#pragma once

#include <functional>
#include <string_view>

#include "support/result.hpp"

namespace brinkel::platform {

enum class ShellKind { gtk, loopback };

// BRINKEL_SHELL=gtk or loopback decides; without it, gtk when DISPLAY or WAYLAND_DISPLAY is
// set, else loopback. `variable` answers null for an unset name.
Result<ShellKind> choose_shell_kind(std::function<char const*(char const*)> const& variable);

} // namespace brinkel::platform
