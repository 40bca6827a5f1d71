#include "application/commands/args/command_args.hpp"

#include <fmt/format.h>

namespace brinkel {

ArgResult<nlohmann::json const*> CommandArgs::find(std::string_view key) const
{
    if (!arguments_) {
        return std::unexpected(failure(
            key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command_, key)));
    }
    if (!arguments_->is_object())
        return nullptr;
    auto member = arguments_->find(key);
    if (member == arguments_->end())
        return nullptr;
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
