#pragma once

#include <string>
#include <string_view>

#include "platform/shell/shell.hpp"
#include "support/result.hpp"

namespace brinkel {

inline constexpr std::string_view global_shortcut_text = "CommandOrControl+Shift+V";

// "CommandOrControl+Shift+V" in the toolkit's form, "<Ctrl><Shift>V": modifiers joined by "+",
// the key last. An unknown modifier or a missing key fails.
Result<std::string> toolkit_accelerator(std::string_view shortcut);

// Registers the shortcut that shows or hides the main window; each failure is a warning.
void register_global_shortcut(platform::Shell& shell);

} // namespace brinkel
