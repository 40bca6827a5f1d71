#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "support/json/value_source.hpp"
#include "support/result.hpp"

namespace brinkel {

// An argument that did not read. Its text goes back to the front end as a bare JSON
// string, not as a CommandError: "invalid args `{key}` for command `{command}`: {reason}".
struct ArgumentFailure {
    std::string text;

    bool operator==(ArgumentFailure const&) const = default;
};

template <class T>
using ArgResult = std::expected<T, ArgumentFailure>;

// Marks a call that carried raw bytes instead of a JSON argument object.
struct BytesPayload { };

// The arguments of one IPC call, read one key at a time by the command that owns them.
class CommandArgs {
public:
    // `arguments` is the object the front end sent; a value of another kind holds no key.
    CommandArgs(std::string command, nlohmann::json arguments)
        : command_(std::move(command)), arguments_(std::move(arguments)) { }
    // Every key read from such a call fails, even an optional one.
    CommandArgs(std::string command, BytesPayload) : command_(std::move(command)) { }

    std::string_view command() const { return command_; }

    // A key that must be there and must not be null (unless T itself takes null).
    template <class T>
    ArgResult<T> required(std::string_view key) const
    {
        nlohmann::json const* value = TRY(find(key));
        if (value == nullptr)
            return std::unexpected(failure(key, missing_key_reason(key)));
        return read<T>(key, *value);
    }

    // A key whose absence or null value means none.
    template <class T>
    ArgResult<std::optional<T>> optional(std::string_view key) const
    {
        nlohmann::json const* value = TRY(find(key));
        if (value == nullptr)
            return std::nullopt;
        return read<std::optional<T>>(key, *value);
    }

private:
    // The value under `key`, or nullptr when the object has no such key.
    ArgResult<nlohmann::json const*> find(std::string_view key) const;
    std::string missing_key_reason(std::string_view key) const;
    ArgumentFailure failure(std::string_view key, std::string_view reason) const;

    template <class T>
    ArgResult<T> read(std::string_view key, nlohmann::json const& value) const
    {
        auto read_value = json::read_json_value<T>(value);
        if (!read_value)
            return std::unexpected(failure(key, read_value.error().display()));
        return std::move(*read_value);
    }

    std::string command_;
    std::optional<nlohmann::json> arguments_; // none: a bytes payload
};

} // namespace brinkel
