/*
 * Checks for a newer version of the program and installs one, through the update service held in
 * the application state. A check answers with the versions, notes and update id. An install takes
 * an update id, sends progress events to the windows while it runs, and restarts the program once
 * it has succeeded. Failures reported by the service keep their code, message and retry flag on
 * the way out.
 */
#include "application/commands/update_commands.hpp"

#include <array>
#include <string>
#include <utility>

#include "application/commands/args/app_command_args.hpp"
#include "application/commands/payloads/settings_payloads.hpp"
#include "application/usecase/app_handle.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/update_service.hpp"
#include "support/enum_count.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

constexpr std::string_view update_progress_event = "update-progress";

// Indexed by the numeric value of UpdatePhase, so the order must follow the enumerators; the
// assertion below checks only the count. Value 0 gives "downloading" and 2 gives "failed".
constexpr std::array<std::string_view, 3> phase_words{"downloading", "installing", "failed"};
static_assert(phase_words.size() == enumerator_count<UpdatePhase>);

// Borrows the service from app_state; a null one becomes a refusal, so callers get a usable
// pointer.
std::expected<UpdateService*, CommandFailure> update_service(CommandCall const& call)
{
    UpdateService* service = call.context.app_state->update.get();
    if (service == nullptr)
        return std::unexpected(CommandFailure::refusal("the update service is not built into this program"));
    return service;
}

CommandFailure update_failure(UpdateFailure const& failure)
{
    return command_error_from_str(failure.code, failure.message, failure.retryable);
}

// The error code stays absent unless the progress carries one. at() throws rather than read past
// the table if a phase has no word.
commands::UpdateProgressDto progress_dto(UpdateProgress const& progress)
{
    std::optional<std::string> code;
    if (progress.error_code)
        code = std::string(*progress.error_code);
    return {progress.update_id, std::string(phase_words.at(static_cast<std::size_t>(progress.phase))),
            progress.downloaded_bytes, progress.total_bytes, std::move(code)};
}

} // namespace

CommandOutcome check_for_updates_command(CommandCall const& call)
{
    UpdateService* service = TRY(update_service(call));
    auto checked = service->check_for_updates();
    if (!checked)
        return std::unexpected(update_failure(checked.error()));
    commands::UpdateInfoDto const answer{checked->available, std::move(checked->current_version),
                                         std::move(checked->latest_version), std::move(checked->notes),
                                         std::move(checked->published_at), std::move(checked->update_id)};
    return json::write_json(answer);
}

CommandOutcome install_update_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<InstallUpdateArgs>(call.args));
    UpdateService* service = TRY(update_service(call));
    AppHandle& app = *call.context.app;
    // A window that misses an event only shows less progress; the install goes on.
    auto installed = service->install_update(args.update_id, [&app](UpdateProgress const& progress) {
        (void)app.emit_to_all(update_progress_event, json::write_json(progress_dto(progress)));
    });
    // A failed install returns here, before the restart, so the present program keeps running.
    if (!installed)
        return std::unexpected(update_failure(installed.error()));
    // The new program is in place; a restart runs it.
    app.restart_program();
    return std::string("null");
}

} // namespace brinkel
