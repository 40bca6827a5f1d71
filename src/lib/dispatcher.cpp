/*
 * Turns a call from the shell into one command run and one JSON reply. The constructor fills a
 * route table that later lookups only read. A call is matched by name, then run either as a pool
 * task or on the calling thread; both paths go through the same steps, which check the needed
 * state, run the body, turn its outcome into a reply and hand that to the call's responder. The
 * context and the pool are held by reference, so both must outlive the dispatcher.
 */
#include "lib/dispatcher.hpp"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

namespace brinkel {

namespace {

// A state the command needs that start-up has not managed yet refuses the call before the
// body runs, like an argument that does not read.
std::optional<std::string> missing_state(CommandRow const& entry, CommandContext const& context)
{
    auto missing = [&](char const* state) {
        return fmt::format("state `{}` is not managed yet; command `{}` cannot run", state, entry.name);
    };
    if (has_shell_value(entry.shell_values, ShellValue::app_state) && context.app_state == nullptr)
        return missing("AppState");
    if (has_shell_value(entry.shell_values, ShellValue::polling_state) && context.polling_state == nullptr)
        return missing("PollingState");
    if (has_shell_value(entry.shell_values, ShellValue::app_handle) && context.app == nullptr)
        return missing("AppHandle");
    return std::nullopt;
}

CommandOutcome run_body(CommandRow const& entry, CommandBody body, CommandContext const& context, IpcCall& call)
{
    // Checked before the arguments are moved out of the call, so a refused command leaves them
    // unread.
    if (auto refusal = missing_state(entry, context))
        return std::unexpected(CommandFailure::refusal(std::move(*refusal)));
    CommandCall command_call{
        std::holds_alternative<BytesPayload>(call.arguments)
            ? CommandArgs(call.command, BytesPayload{})
            : CommandArgs(call.command, std::move(std::get<nlohmann::json>(call.arguments))),
        std::move(call.window_label),
        context,
    };
    // On a pool task an escaping exception would also skip the responder, leaving the page's call
    // pending; here it becomes an internal error outcome instead.
    try {
        return body(command_call);
    } catch (std::exception const& error) {
        // Nothing unexpected may leave a command unanswered.
        return std::unexpected(CommandFailure(map_internal_error(error.what())));
    } catch (...) {
        return std::unexpected(CommandFailure(map_internal_error("unknown failure")));
    }
}

void run_and_answer(CommandRow const& entry, CommandBody body, CommandContext const& context, IpcCall& call)
{
    // Taken out first, so the responder is a local of its own while the body consumes the rest of
    // the call.
    IpcResponder responder = std::move(call.responder);
    responder(reply_of(run_body(entry, body, context, call)));
}

} // namespace

Dispatcher::Dispatcher(std::span<CommandBinding const> bindings, CommandContext const& context, GrowingPool& pool)
    : context_(context), pool_(pool)
{
    for (auto const& binding : bindings) {
        CommandRow const* entry = find_command_row(binding.name);
        // The lookup sees the routes added so far, so a second binding of the same name throws, as
        // does a name the catalogue lacks or a null body. Every route therefore has a non-null
        // entry and body, which the run paths dereference unchecked.
        if (entry == nullptr || binding.body == nullptr || find_route(binding.name) != nullptr)
            throw std::logic_error(fmt::format("command `{}` cannot be registered", binding.name));
        routes_.push_back(Route{entry, binding.body});
    }
}

Dispatcher::Route const* Dispatcher::find_route(std::string_view name) const
{
    for (auto const& route : routes_) {
        if (route.entry->name.size() == name.size() && route.entry->name == name)
            return &route;
    }
    return nullptr;
}

bool Dispatcher::invoke_handler(IpcCall call)
{
    Route const* route = find_route(call.command);
    if (route == nullptr)
        return false;
    // The task keeps a pointer into `routes_`, so the table must not grow after construction and
    // the dispatcher must outlive its posted tasks. The lambda is mutable because running the call
    // moves its parts out.
    pool_.post([route, &context = context_, call = std::move(call)]() mutable {
        run_and_answer(*route->entry, route->body, context, call);
    });
    return true;
}

bool Dispatcher::answer_at_once(IpcCall& call) const
{
    if (!answers_at_once(call.command))
        return false;
    // Cannot be null here: the check above found the same name in the same table.
    Route const* route = find_route(call.command);
    run_and_answer(*route->entry, route->body, context_, call);
    return true;
}

bool Dispatcher::answers_at_once(std::string_view name) const
{
    Route const* route = find_route(name);
    return route != nullptr && route->entry->answers_at_once;
}

std::vector<std::string_view> Dispatcher::registered_names() const
{
    std::vector<std::string_view> names;
    for (auto const& route : routes_)
        names.push_back(route.entry->name);
    return names;
}

std::string command_not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

IpcReply reply_of(CommandOutcome outcome)
{
    // The payload is already JSON text and goes out as it is; just the two failure forms are
    // serialised below.
    if (outcome)
        return IpcReply{true, std::move(*outcome)};
    // A text from outside (a server's words, a library's) may hold bytes that are not
    // UTF-8; they are replaced rather than lose the answer.
    auto dump = [](nlohmann::json const& value) { return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); };
    if (CommandError const* error = outcome.error().error())
        return IpcReply{false, dump(command_error_to_json_value(*error))};
    return IpcReply{false, dump(nlohmann::json(*outcome.error().refusal_text()))};
}

std::array<std::string_view, 3> ipc_reply_frame_pieces(IpcReply const& reply)
{
    // The middle piece is a view into `reply.json`, so the reply must stay alive and unchanged
    // while the pieces are used. A successful reply of `null` gives `{"ok":`, `null` and `}`.
    return {reply.ok ? std::string_view(R"({"ok":)") : std::string_view(R"({"err":)"), reply.json, "}"};
}

std::string ipc_reply_frame(IpcReply reply)
{
    auto const pieces = ipc_reply_frame_pieces(reply);
    std::string frame;
    frame.reserve(pieces[0].size() + pieces[1].size() + pieces[2].size());
    for (auto const piece : pieces)
        frame.append(piece);
    return frame;
}

} // namespace brinkel
