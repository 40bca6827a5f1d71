/*
 * Answers the tray's commands by turning a call into work on the tray use case or the running
 * application, and the result into JSON text. Commands on tray state fetch the use case through
 * one helper and leave early with its refusal when there is none. Raising the window and quitting
 * go straight to the application handle, so they need no tray use case.
 */
#include "application/commands/tray_commands.hpp"

#include <string>
#include <utility>

#include "application/commands/args/app_command_args.hpp"
#include "application/commands/payloads/pr_payloads.hpp"
#include "application/commands/payloads/tray_payloads.hpp"
#include "application/usecase/app_handle.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/tray_use_case.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

constexpr std::string_view open_pull_request_event = "open-pull-request";

// The pointer is borrowed: app_state keeps ownership. On success it is never null, so callers use
// it unchecked.
std::expected<TrayUseCase*, CommandFailure> tray_use_case(CommandCall const& call)
{
    TrayUseCase* tray = call.context.app_state->tray.get();
    if (tray == nullptr)
        return std::unexpected(CommandFailure::refusal("the tray is not built into this program"));
    return tray;
}

} // namespace

CommandOutcome get_badge_count_command(CommandCall const& call)
{
    TrayUseCase* tray = TRY(tray_use_case(call));
    // A bare decimal such as 3 is already valid JSON, so no writer is needed.
    return std::to_string(tray->refresh_badge_count());
}

CommandOutcome set_tray_workspace_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<SetTrayWorkspaceArgs>(call.args));
    TrayUseCase* tray = TRY(tray_use_case(call));
    tray->store_tray_workspace(std::move(args.org), std::move(args.project));
    return std::string("null");
}

CommandOutcome get_tray_snapshot_command(CommandCall const& call)
{
    TrayUseCase* tray = TRY(tray_use_case(call));
    auto const loaded = TRY(tray->load_tray_snapshot());
    return json::write_json(commands::tray_snapshot_dto_from_state(loaded.snapshot, loaded.user_id));
}

CommandOutcome open_main_window_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<OpenMainWindowArgs>(call.args));
    AppHandle& app = *call.context.app;
    app.raise_main_window_from_tray();
    // The window comes forward in any case, but the event needs all three values: a pr_id without
    // a project raises the window and emits nothing. A failed emit is ignored.
    if (args.pr_id && args.repo_id && args.project) {
        commands::OpenPullRequestPayload const payload{*args.pr_id, std::move(*args.repo_id), std::move(*args.project)};
        (void)app.emit_to_all(open_pull_request_event, json::write_json(payload));
    }
    return std::string("null");
}

CommandOutcome quit_app_command(CommandCall const& call)
{
    call.context.app->quit_app();
    return std::string("null");
}

} // namespace brinkel
