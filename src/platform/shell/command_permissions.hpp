#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brinkel::platform {

inline constexpr std::string_view builtin_command_prefix = "plugin:";

// A name with the "plugin:" prefix is one of the shell's built-in commands; every other name
// is one of the program's own, which the permission table does not cover.
bool is_builtin_command(std::string_view command);

// Whether the window may call the built-in command key ("plugin:window|show"). Only pages
// served from the application's own assets reach the bridge, so every grant applies to them.
bool builtin_command_allowed(std::string_view key, std::string_view window_label);

// "Command {key} not allowed by ACL".
std::string acl_refusal_text(std::string_view key);

// The number of built-in keys that the window holds a grant for.
std::size_t granted_command_count(std::string_view window_label);

// The opener's global scope: only mailto:, tel:, http:// and https:// addresses may be opened.
bool opener_url_allowed(std::string_view url);

} // namespace brinkel::platform
