#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>

#include "application/commands/args/argument_list.hpp"
#include "application/commands/command_call.hpp"
#include "lib/payload_description.hpp"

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

// The argument record of a command that reads no key.
struct NoArgs { };

template <>
struct ArgumentTraits<NoArgs> {
    static constexpr std::tuple<> arguments{};
};

// One command the front end may call. Its keys come from its argument record and its
// payload description from its payload record, so neither is written twice; a null body
// is a command not built yet, which the dispatcher does not register.
struct CommandRow {
    std::string_view name;
    std::span<std::string_view const> keys; // in reading order
    ShellValue shell_values;
    PayloadDescriber payload;
    CommandBody body;
    // It reads nothing of the program and waits for nothing, so a shell may answer it on the
    // thread that took the call, even before the loop runs.
    bool answers_at_once = false;

    constexpr CommandRow at_once() const
    {
        CommandRow row = *this;
        row.answers_at_once = true;
        return row;
    }
};

namespace detail {

template <class Args>
inline constexpr auto row_keys = argument_keys<Args>();

} // namespace detail

template <class Args, class Payload>
constexpr CommandRow command(std::string_view name, ShellValue shell_values, CommandBody body)
{
    return {name, detail::row_keys<Args>, shell_values, &describe_payload<Payload>, body};
}

} // namespace brinkel
