#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "application/commands/command_call.hpp"
#include "lib/command_catalog.hpp"
#include "support/growing_pool.hpp"

namespace brinkel {

// How the shell answers the page's call: resolved or rejected, with a JSON text.
struct IpcReply {
    bool ok = false;
    std::string json;
};

using IpcResponder = std::function<void(IpcReply)>;

// One call as the shell delivers it; the dispatcher takes it over whole.
struct IpcCall {
    std::string command;
    std::variant<nlohmann::json, BytesPayload> arguments;
    std::string window_label;
    IpcResponder responder;
};

// Routes a call by exact name to its body and runs the body as a task of its own on the
// worker pool, so the calling thread (the window loop) never waits for a command.
class Dispatcher {
public:
    Dispatcher(std::span<CommandBinding const> bindings, CommandContext const& context, GrowingPool& pool);

    // True when the name is a registered command: the call then belongs to its task, which
    // answers it exactly once. False: the call is dropped and the shell answers
    // `command_not_found_text`.
    bool invoke_handler(IpcCall call);
    // Runs a call to a command that answers at once (`CommandRow::answers_at_once`) on the
    // calling thread and answers it there. False, with the call untouched, for any other name.
    bool answer_at_once(IpcCall& call) const;
    // Whether `answer_at_once` takes a call of this name.
    bool answers_at_once(std::string_view name) const;

    std::vector<std::string_view> registered_names() const;

private:
    struct Route {
        CommandRow const* entry;
        CommandBody body;
    };

    Route const* find_route(std::string_view name) const;

    std::vector<Route> routes_;
    CommandContext const& context_;
    GrowingPool& pool_;
};

// "Command {name} not found", with the name as sent.
std::string command_not_found_text(std::string_view name);

// The reply a finished command sends: the payload, the CommandError object (its keys in
// byte order) or a refusal as a bare JSON string.
IpcReply reply_of(CommandOutcome outcome);

// The reply as the loopback shell answers it, {"ok":…} or {"err":…}.
std::string ipc_reply_frame(IpcReply reply);
// The same frame as three pieces, the payload's own text between the opening and the close,
// for a writer that sends them one after the other: a list's answer runs to megabytes, and a
// frame built whole is one more copy of it in fresh memory.
std::array<std::string_view, 3> ipc_reply_frame_pieces(IpcReply const& reply);

} // namespace brinkel
