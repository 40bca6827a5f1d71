#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
using ArgResult = Fallible<T, ArgumentFailure>;

// Marks a call that carried raw bytes instead of a JSON argument object.
struct BytesPayload { };

// Collects the keys a body asks for when it is run only to learn them: every read of a
// probing call records its key(s) and fails, so the body stops before it does any work.
struct ArgumentProbe {
    std::vector<std::string> keys;
};

// The arguments of one IPC call, read one key at a time by the command that owns them.
class CommandArgs {
public:
    // `arguments` is the object the front end sent; a value of another kind holds no key.
    CommandArgs(std::string command, nlohmann::json arguments)
        : command_(std::move(command)), arguments_(std::move(arguments)) { }
    // Every key read from such a call fails, even an optional one.
    CommandArgs(std::string command, BytesPayload) : command_(std::move(command)) { }
    // The probe must outlive every read.
    CommandArgs(std::string command, ArgumentProbe& probe) : command_(std::move(command)), probe_(&probe) { }

    std::string_view command() const { return command_; }

    bool probing() const { return probe_ != nullptr; }
    // Records the keys in order and answers the failure that ends a probed read.
    ArgumentFailure probed(std::span<std::string_view const> keys) const;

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
    std::optional<nlohmann::json> arguments_; // none: a bytes payload or a probe
    ArgumentProbe* probe_ = nullptr;
};

} // namespace brinkel
