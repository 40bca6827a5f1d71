/*
 * Serves the repository view: lists, details, branches, pins and a repository's pull requests,
 * plus opening its web page and copying its clone URL. Arguments are decoded first, then the use
 * case is fetched and asked, and its result is mapped to JSON. The pull request list also needs
 * the pull request service. The two commands that act on the desktop check the calling window
 * before they fetch anything, and take their URL from the use case, so the page sends only a scope
 * and a repository id.
 */
#include "application/commands/repository_commands.hpp"

#include <chrono>

#include "application/commands/args/common_command_args.hpp"
#include "application/commands/args/repository_command_args.hpp"
#include "application/commands/payloads/pr_mappings.hpp"
#include "application/commands/payloads/repository_payloads.hpp"
#include "application/commands/pr_list_commands.hpp"
#include "application/usecase/app_handle.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/pr_service.hpp"
#include "application/usecase/repository_pull_requests.hpp"
#include "application/usecase/repository_use_case.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

std::expected<RepositoryUseCase*, CommandFailure> repository_use_case(CommandCall const& call)
{
    RepositoryUseCase* use_case = call.context.app_state->repository.get();
    if (use_case == nullptr)
        return std::unexpected(CommandFailure::refusal("the repository use case is not built into this program"));
    return use_case;
}

// The tick of system_clock differs between standard libraries; the cast fixes it at nanoseconds.
UtcInstant now() { return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()); }

// Reading and changing pins share this, so a change also answers with the pins and whether they
// were persisted.
std::string pins_json(RepositoryPins const& pins)
{
    return json::write_json(commands::RepositoryPinsDto{pins.repository_ids, pins.persisted});
}

// Shared by the two desktop commands, so both refuse another window with the same code and
// message.
CommandFailure not_main_window() { return command_error_from_str("URL_NOT_ALLOWED", "허용되지 않은 창입니다", false); }

// Unlike the services, the handle is a plain pointer in the app state, and the command is refused
// while it is null.
std::expected<AppHandle*, CommandFailure> app_handle(CommandCall const& call)
{
    AppHandle* desktop = call.context.app_state->desktop;
    if (desktop == nullptr)
        return std::unexpected(CommandFailure::refusal("the application handle is not managed yet"));
    return desktop;
}

} // namespace

CommandOutcome list_repositories_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<ScopeArgs>(call.args));
    RepositoryUseCase* use_case = TRY(repository_use_case(call));
    auto const repositories = TRY(use_case->list_repositories(args.scope));
    // The time is taken after the repositories have arrived, and the mapping receives it with
    // them.
    return json::write_json(commands::repository_list_dto(repositories, now()));
}

CommandOutcome get_repository_detail_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<RepositoryArgs>(call.args));
    RepositoryUseCase* use_case = TRY(repository_use_case(call));
    auto const repository = TRY(use_case->lookup_repository_detail(args.scope, args.repo_id));
    return json::write_json(commands::build_repository_detail_record(repository));
}

CommandOutcome list_repository_branches_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<RepositoryArgs>(call.args));
    RepositoryUseCase* use_case = TRY(repository_use_case(call));
    auto const branches = TRY(use_case->list_repository_branches(args.scope, args.repo_id));
    return json::write_json(commands::branch_list_dto(branches, now()));
}

CommandOutcome list_repository_pull_requests_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<RepositoryPullRequestsArgs>(call.args));
    RepositoryUseCase* use_case = TRY(repository_use_case(call));
    // Listing needs both the use case and the repository behind the pull request service, so the
    // absence of either one refuses the command.
    PrService* pull_requests = call.context.app_state->pr.get();
    if (pull_requests == nullptr)
        return std::unexpected(CommandFailure::refusal("the pull request service is not built into this program"));
    // The filter goes through the same mapping as the main pull request list, so a tab word means
    // the same in both places.
    auto listed = TRY(list_scope_repository_pull_requests(*use_case, pull_requests->repository(), args.scope,
                                                                args.repo_id, list_filter_from(args.filter)));
    // Mapped for no user: what awaits a vote is not the signed-in user's here.
    return commands::pr_list_items_json(PullRequestRecords(std::move(listed)), "");
}

CommandOutcome get_repository_pins_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<ScopeArgs>(call.args));
    RepositoryUseCase* use_case = TRY(repository_use_case(call));
    return pins_json(TRY(use_case->get_repository_pins(args.scope)));
}

CommandOutcome set_repository_pin_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<SetRepositoryPinArgs>(call.args));
    RepositoryUseCase* use_case = TRY(repository_use_case(call));
    return pins_json(TRY(use_case->set_repository_pin(args.scope, args.repo_id, args.pinned)));
}


CommandOutcome open_repository_web_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<RepositoryArgs>(call.args));
    // The window comes first: the tray popover never opens anything, whatever it sends.
    if (call.window_label != "main")
        return std::unexpected(not_main_window());
    RepositoryUseCase* use_case = TRY(repository_use_case(call));
    // Fetched before the URL lookup, so that without a handle the command fails before asking the
    // use case for anything.
    AppHandle* app = TRY(app_handle(call));
    auto const url = TRY(use_case->lookup_repository_url(args.scope, args.repo_id, RepositoryUrlKind::web));
    // A failed open carries the same code as a wrong window; the message and the last argument
    // tell them apart.
    if (!app->open_url(url))
        return std::unexpected(command_error_from_str("URL_NOT_ALLOWED", "저장소를 열 수 없습니다", true));
    return std::string("null");
}

CommandOutcome copy_repository_clone_url_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<RepositoryArgs>(call.args));
    if (call.window_label != "main")
        return std::unexpected(not_main_window());
    RepositoryUseCase* use_case = TRY(repository_use_case(call));
    AppHandle* app = TRY(app_handle(call));
    // The same lookup as for the web page; only the kind selects the clone URL.
    auto const url = TRY(use_case->lookup_repository_url(args.scope, args.repo_id, RepositoryUrlKind::clone));
    if (auto copied = app->write_clipboard_text(url); !copied) {
        // Kept in a variable first, because the hint has to be added before the failure is
        // returned.
        auto error = command_error_from_str("CLIPBOARD_WRITE_FAILED", "클립보드에 복사할 수 없습니다", true);
        // Names the cause, such as a shell without a desktop clipboard, where the page then
        // copies with the browser's clipboard.
        error.hint = std::string(copied.error().text());
        return std::unexpected(std::move(error));
    }
    return std::string("null");
}

} // namespace brinkel
