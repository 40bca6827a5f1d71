/*
 * Lists organizations and projects, and reads or stores the chosen pair, by way of the workspace
 * service. Each command borrows the service from the application state, makes one call on it and
 * copies the result into DTOs for the JSON answer. A failure at any step ends the command before
 * an answer is written.
 */
#include "application/commands/workspace_commands.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "application/commands/args/app_command_args.hpp"
#include "application/commands/args/common_command_args.hpp"
#include "application/commands/payloads/account_payloads.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/workspace_service.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

// Gives a borrowed, non-null pointer or a refusal; app_state keeps ownership.
std::expected<WorkspaceService*, CommandFailure> workspace_service(CommandCall const& call)
{
    WorkspaceService* workspace = call.context.app_state->workspace.get();
    if (workspace == nullptr)
        return std::unexpected(CommandFailure::refusal("the workspace service is not built into this program"));
    return workspace;
}

} // namespace

// Keeps the service's order. With no organizations the loop does nothing and an empty list is
// written, which is a success.
CommandOutcome list_organizations_command(CommandCall const& call)
{
    WorkspaceService* workspace = TRY(workspace_service(call));
    auto const organizations = TRY(workspace->list_organizations());
    std::vector<commands::OrganizationDto> answer;
    answer.reserve(organizations.size());
    for (auto const& organization : organizations)
        answer.push_back(commands::organization_dto_from_organization(organization));
    return json::write_json(answer);
}

// The organization comes from the arguments, not from the stored selection, so projects can be
// listed before a pair has been chosen.
CommandOutcome list_projects_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<OrgArgs>(call.args));
    WorkspaceService* workspace = TRY(workspace_service(call));
    auto const projects = TRY(workspace->list_projects(args.org));
    std::vector<commands::ProjectDto> answer;
    answer.reserve(projects.size());
    for (auto const& project : projects)
        answer.push_back(commands::project_dto_from_project(project));
    return json::write_json(answer);
}

CommandOutcome get_workspace_selection_command(CommandCall const& call)
{
    WorkspaceService* workspace = TRY(workspace_service(call));
    auto const selection = TRY(workspace->get_workspace_selection());
    // Stays empty when nothing has been chosen, so a missing selection is a successful answer and
    // not a failure.
    std::optional<commands::WorkspaceSelectionDto> answer;
    if (selection)
        answer = commands::WorkspaceSelectionDto{selection->organization_id, selection->project_id};
    return json::write_json(answer);
}

CommandOutcome set_workspace_selection_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<SetWorkspaceSelectionArgs>(call.args));
    WorkspaceService* workspace = TRY(workspace_service(call));
    // The two ids are copied, not moved, because the answer below uses them again. If storing
    // fails, TRY returns here and no selection is echoed.
    TRY(workspace->set_workspace_selection({args.selection.organization_id, args.selection.project_id}));
    // The selection as received, spaces and all; the store kept the trimmed form.
    return json::write_json(commands::WorkspaceSelectionDto{args.selection.organization_id, args.selection.project_id});
}

} // namespace brinkel
