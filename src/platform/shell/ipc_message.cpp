/*
 * Parses the text of a page's call and checks cmd, args, window and id in that order, stopping
 * with an error at the first that does not fit. Only cmd is required, and other keys are ignored.
 */
#include "platform/shell/ipc_message.hpp"

#include <utility>

#include "platform/shell/bounded_json.hpp"

namespace brinkel::platform {

Result<IpcMessage> read_ipc_message(std::string_view body)
{
    auto value = TRY(parse_bounded_json(body));
    if (!value.is_object())
        return std::unexpected(AppError::internal("message is not a JSON object"));
    IpcMessage message;
    auto command = value.find("cmd");
    if (command == value.end() || !command->is_string())
        return std::unexpected(AppError::internal("message has no text `cmd`"));
    message.command = command->get<std::string>();
    // Absent and null arguments mean the same here, whereas a null window or id is refused below.
    auto arguments = value.find("args");
    if (arguments == value.end() || arguments->is_null())
        message.arguments = nlohmann::json::object();
    else if (arguments->is_object())
        message.arguments = std::move(*arguments);
    else
        return std::unexpected(AppError::internal("message `args` is not an object"));
    if (auto window = value.find("window"); window != value.end()) {
        if (!window->is_string())
            return std::unexpected(AppError::internal("message `window` is not text"));
        message.window_label = window->get<std::string>();
    }
    if (auto id = value.find("id"); id != value.end()) {
        // 7 passes, while -1, 7.5 and "7" are refused, so the conversion to an unsigned 64-bit
        // value loses nothing.
        if (!id->is_number_unsigned())
            return std::unexpected(AppError::internal("message `id` is not a whole number"));
        message.id = id->get<std::uint64_t>();
    }
    return message;
}

} // namespace brinkel::platform
