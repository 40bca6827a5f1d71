#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace brinkel {

// Which values the shell supplies to a command besides its JSON arguments.
enum class ShellValue : std::uint8_t {
    none = 0,
    app_state = 1,     // the managed AppState
    polling_state = 2, // the managed PollingState
    app_handle = 4,    // the application handle
    window = 8,        // the calling window
};

constexpr ShellValue operator|(ShellValue a, ShellValue b)
{
    return static_cast<ShellValue>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

constexpr bool has_shell_value(ShellValue set, ShellValue value)
{
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(value)) != 0;
}

// One of the commands the front end may call: its name, the JSON keys it reads in reading
// order (separated by single blanks), and the shell values it takes.
struct CommandEntry {
    std::string_view name;
    std::string_view keys;
    ShellValue shell_values;

    std::vector<std::string_view> key_list() const;
};

// Every command of the program, whether or not its body is built yet.
std::span<CommandEntry const> command_catalog();

// The catalogue's entry of exactly this name (case and length included), or null.
CommandEntry const* find_command_entry(std::string_view name);

} // namespace brinkel
