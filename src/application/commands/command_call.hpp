#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "application/commands/args/command_args.hpp"
#include "application/commands/command_error.hpp"
#include "support/app_error.hpp"
#include "support/result.hpp"

namespace brinkel {

struct AppState;
struct PollingState;
class AppHandle;
class LinkOpener;

// The values the shell hands a command besides its JSON arguments; never the front end's.
// A pointer is null while its state is not managed yet.
struct CommandContext {
    AppState* app_state = nullptr;
    PollingState* polling_state = nullptr;
    AppHandle* app = nullptr;
    // The desktop's browser opener; not a managed state, so no shell value names it.
    LinkOpener* link_opener = nullptr;
};

// One call as a command body sees it.
struct CommandCall {
    CommandArgs args;
    std::string window_label;
    CommandContext const& context;
};

// Why a command did not answer with a payload: a CommandError (the body ran and failed),
// or a refusal before the body ran (an argument that did not read, a missing state), which
// reaches the front end as a bare JSON string.
class CommandFailure {
public:
    CommandFailure(CommandError error) : failure_(std::move(error)) { }
    CommandFailure(AppError error) : failure_(map_app_error(std::move(error))) { }
    CommandFailure(ArgumentFailure refusal) : failure_(std::move(refusal.text)) { }

    static CommandFailure refusal(std::string text) { return CommandFailure(std::in_place_type<std::string>, std::move(text)); }

    bool is_refusal() const { return std::holds_alternative<std::string>(failure_); }
    CommandError const* error() const { return std::get_if<CommandError>(&failure_); }
    std::string const* refusal_text() const { return std::get_if<std::string>(&failure_); }

private:
    template <class... Args>
    explicit CommandFailure(Args&&... args) : failure_(std::forward<Args>(args)...) { }

    std::variant<CommandError, std::string> failure_;
};

// A body answers with its payload as compact JSON text, or fails. TRY works on argument
// reads, use-case results and CommandError results alike.
using CommandOutcome = Fallible<std::string, CommandFailure>;

using CommandBody = CommandOutcome (*)(CommandCall const& call);

// A command whose body is built; its name must be one of the catalogue's.
struct CommandBinding {
    std::string_view name;
    CommandBody body;
};

} // namespace brinkel
