#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.hpp"

namespace brinkel::platform {

// A page's call as its bridge sends it: {"cmd": NAME, "args": OBJECT, "window": LABEL}, plus
// "id" where answers come back out of band.
struct IpcMessage {
    std::string command;
    nlohmann::json arguments; // always an object; absent or null args become {}
    std::optional<std::string> window_label;
    std::optional<std::uint64_t> id;
};

Result<IpcMessage> read_ipc_message(std::string_view body);

} // namespace brinkel::platform
