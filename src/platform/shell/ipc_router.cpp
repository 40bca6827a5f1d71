/*
 * Decides who answers a page's call. Built-in commands are checked against the permission table
 * and answered here at once, from the window table or with a plain null; other commands move to
 * the program's handler, which takes over the responder with them. Failures become rejections
 * carrying JSON text.
 */
#include "platform/shell/ipc_router.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "platform/shell/command_permissions.hpp"
#include "platform/shell/window_host.hpp"

namespace brinkel::platform {

namespace {

IpcReply reply_of_status(Status const& status)
{
    if (status)
        return IpcReply{true, "null"};
    return rejection(status.error().text());
}

struct WindowBuiltin {
    std::string_view command;
    Status (WindowHost::*step)(std::string_view label);
};

// A further window command needs a row here and a WindowHost method that takes the label and
// returns a Status; its grant is checked before this table is searched.
constexpr WindowBuiltin window_builtins[] = {
    {"plugin:window|show", &WindowHost::show_window},
    {"plugin:window|hide", &WindowHost::hide_window},
    {"plugin:window|set_focus", &WindowHost::focus_window},
};

// The built-ins that mean something here; a page subscribes to events inside its bridge,
// so listening needs nothing of the back end.
IpcReply run_builtin(IpcCall const& call, Shell& shell)
{
    std::string_view key = call.command;
    if (key == "plugin:event|listen" || key == "plugin:event|unlisten")
        return IpcReply{true, "null"};
    for (auto const& builtin : window_builtins) {
        if (builtin.command != key)
            continue;
        auto windows = shell.capability<WindowHost>();
        if (!windows)
            return rejection(windows.error().text());
        return reply_of_status((windows->get().*builtin.step)(call.window_label));
    }
    return rejection(command_not_found_text(key));
}

} // namespace

IpcReply rejection(std::string_view text)
{
    // Quotes and escapes the text. Invalid UTF-8 is replaced, because dump would otherwise throw.
    return IpcReply{false, nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

void route_ipc_call(IpcCall call, ShellHandlers const& handlers, Shell& shell)
{
    if (is_builtin_command(call.command)) {
        if (!builtin_command_allowed(call.command, call.window_label))
            return call.responder(rejection(acl_refusal_text(call.command)));
        return call.responder(run_builtin(call, shell));
    }
    // The dispatcher drops a call it does not know, responder included.
    IpcResponder responder = call.responder;
    // Both copies are made before the move below, after which call can no longer be relied on for
    // the refusal.
    std::string command = call.command;
    if (!handlers.ipc || !handlers.ipc(std::move(call)))
        responder(rejection(command_not_found_text(command)));
}

} // namespace brinkel::platform
