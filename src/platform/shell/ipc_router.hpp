#pragma once

#include "lib/dispatcher.hpp"
#include "platform/shell/shell.hpp"

namespace brinkel::platform {

// Answers a page's call on the loop thread: a built-in command passes the permission table
// first and is run by the shell itself; any other name goes to the program's handler.
// Every call is answered exactly once, here or by the command's task.
void route_ipc_call(IpcCall call, ShellHandlers const& handlers, Shell& shell);

// A rejection whose reason is a bare JSON string, as the page's bridge passes it on.
IpcReply rejection(std::string_view text);

} // namespace brinkel::platform
