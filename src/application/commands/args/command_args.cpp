/*
 * Looks up single keys for the typed reads of `CommandArgs` and words their failures, telling
 * apart probing calls, bytes payloads and JSON arguments.
 */
#include "application/commands/args/command_args.hpp"

#include <fmt/format.h>

namespace brinkel {

ArgumentFailure CommandArgs::probed(std::span<std::string_view const> keys) const
{
    for (auto key : keys)
        probe_->keys.emplace_back(key);
    return ArgumentFailure{fmt::format("command {} was probed for its keys", command_)};
}

ArgResult<nlohmann::json const*> CommandArgs::find(std::string_view key) const
{
    // Must come before the payload check: a probing call holds no arguments either and would be
    // reported as a bytes payload.
    if (probe_ != nullptr)
        return std::unexpected(probed(std::span<std::string_view const>(&key, 1)));
    if (!arguments_) {
        return std::unexpected(failure(
            key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command_, key)));
    }
    // An array or null thus acts like an object without the key: required reads fail, optional
    // ones give none.
    if (!arguments_->is_object())
        return nullptr;
    auto member = arguments_->find(key);
    if (member == arguments_->end())
        return nullptr;
    // Points into `arguments_`, so it is valid no longer than this object.
    return &*member;
}

std::string CommandArgs::missing_key_reason(std::string_view key) const
{
    return fmt::format("command {} missing required key {}", command_, key);
}

ArgumentFailure CommandArgs::failure(std::string_view key, std::string_view reason) const
{
    return ArgumentFailure{fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason)};
}

} // namespace brinkel
