#pragma once

#include <string_view>

#include "support/result.hpp"

namespace brinkel::platform {

// The shell's windows, each showing the embedded page; only "main" and "tray-popover" are
// known.
class WindowHost {
public:
    static constexpr std::string_view capability_name = "window host";

    virtual ~WindowHost() = default;

    // Creates the window if it does not exist yet.
    virtual Status create_window(std::string_view label) = 0;
    virtual Status show_window(std::string_view label) = 0;
    virtual Status hide_window(std::string_view label) = 0;
    virtual Status focus_window(std::string_view label) = 0;
};

} // namespace brinkel::platform
