/*
 * Reads the environment only through the passed-in lookup, and checks the explicit override before
 * the display variables.
 */
#include "platform/shell/shell_choice.hpp"

#include <fmt/format.h>

namespace brinkel::platform {

Result<ShellKind> choose_shell_kind(std::function<char const*(char const*)> const& variable)
{
    auto is_set = [&](char const* name) {
        char const* value = variable(name);
        // An empty value counts as unset, so `BRINKEL_SHELL=` falls through to the display check
        // instead of failing as an unknown shell.
        return value != nullptr && *value != '\0';
    };
    if (is_set("BRINKEL_SHELL")) {
        std::string_view chosen = variable("BRINKEL_SHELL");
        if (chosen == "gtk")
            return ShellKind::gtk;
        if (chosen == "loopback")
            return ShellKind::loopback;
        return std::unexpected(AppError::internal(fmt::format("BRINKEL_SHELL `{}` is neither gtk nor loopback", chosen)));
    }
    return is_set("DISPLAY") || is_set("WAYLAND_DISPLAY") ? ShellKind::gtk : ShellKind::loopback;
}

} // namespace brinkel::platform
