#pragma once

#include <string_view>

namespace brinkel::platform {

// `follow_system` clears any fixed theme so the windows follow the desktop.
enum class ShellTheme { follow_system, light, dark };

// A light or dark look forced on the shell's own windows. A shell whose pages live in
// someone else's browser has none: the page follows its settings by itself.
class WindowTheme {
public:
    static constexpr std::string_view capability_name = "window theme";

    virtual ~WindowTheme() = default;

    virtual void set_theme(ShellTheme theme) = 0;
};

} // namespace brinkel::platform
