#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/app_error.hpp"

namespace brinkel {

// Placeholder values of a catalog key, ordered by name in byte order.
using ErrorTextArgs = std::map<std::string, nlohmann::json>;

// The catalog keys under which the front end finds the message and the hint in the
// user's language; the Korean texts of CommandError are the fallback.
struct ErrorText {
    std::optional<std::string> message_key;
    ErrorTextArgs message_args;
    std::optional<std::string> hint_key;
    ErrorTextArgs hint_args;

    bool operator==(ErrorText const&) const = default;
};

// How a failed command answers the front end.
struct CommandError {
    std::string code;
    std::string message;
    bool retryable = false;
    std::optional<std::string> hint;
    ErrorText localisation;

    bool operator==(CommandError const&) const = default;
};

// A record with no hint, the message key "errors." + code and no arguments.
CommandError command_error_new(std::string_view code, std::string message, bool retryable);
CommandError command_error_from_str(std::string_view code, std::string_view message, bool retryable);

// Sets the hint and points the hint key at the message key, so both share one catalog entry.
void command_error_set_hint(CommandError& error, std::string hint);
void command_error_set_hint_str(CommandError& error, std::string_view hint);

// The failure answer of a use case's AppError: the catalogue's code, message, flag and hint.
CommandError map_app_error(AppError error);

// A failure that is no AppError (the URL opener's, say) becomes INTERNAL with its text.
CommandError map_internal_error(std::string_view cause);

// The record as compact JSON text, keys in the order messageKey, messageArgs, hintKey,
// hintArgs, code, message, retryable, hint; for a record nested in another payload.
std::string command_error_to_json_text(CommandError const& error);

// The record as a JSON object value (keys therefore sorted); a command's rejection value.
nlohmann::json command_error_to_json_value(CommandError const& error);

} // namespace brinkel
