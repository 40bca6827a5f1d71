/*
 * Lists organisations and projects, and reads and saves the workspace choice under the id of the
 * signed-in account. Selection calls hold the workspace lock while they use the store; the two
 * list calls go to the account repository without it. read_workspace_ahead chains these calls to
 * turn saved ids into current names.
 */
#include "application/usecase/workspace_service.hpp"

#include <algorithm>
#include <utility>

#include "domain/white_space.hpp"

namespace brinkel {

// The mutex is not recursive: code that holds workspace_lock() must not call the selection methods
// on the same thread.
WorkspaceService::WorkspaceService(std::shared_ptr<AccountRepository> accounts,
                                   std::shared_ptr<WorkspaceSelectionStore> selections)
    : accounts_(std::move(accounts)), selections_(std::move(selections)), workspace_lock_(std::make_shared<std::mutex>())
{
}

std::shared_ptr<WorkspaceService> new_workspace_service(std::shared_ptr<AccountRepository> accounts,
                                                        std::shared_ptr<WorkspaceSelectionStore> selections)
{
    return std::make_shared<WorkspaceService>(std::move(accounts), std::move(selections));
}

// The reader reports a signed-out user as a success without an account; this turns that into an
// error, so callers need only one test.
Result<std::string> workspace_require_account_id(CurrentAccountReader& accounts)
{
    auto account = TRY(accounts.get_account());
    if (!account)
        return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    return std::move(account->id);
}

Result<std::vector<Organization>> WorkspaceService::list_organizations()
{
    return accounts_->list_organizations();
}

Result<std::vector<OrganizationProject>> WorkspaceService::list_projects(std::string_view org)
{
    std::string_view const trimmed = trim_white_space(org);
    if (trimmed.empty())
        return std::unexpected(AppError::ado_not_found("Organization"));
    return accounts_->list_projects(trimmed);
}

Result<std::optional<WorkspaceSelection>> WorkspaceService::get_workspace_selection()
{
    // Taken before the account is read, so that the id and the selection are read in one locked
    // step.
    std::lock_guard lock(*workspace_lock_);
    auto const account_id = TRY(workspace_require_account_id(*accounts_));
    return selections_->get_workspace_selection(account_id);
}

Status WorkspaceService::set_workspace_selection(UncheckedWorkspaceSelection const& selection)
{
    // Read before waiting for the lock and again under it. If the account went from A to B during
    // the wait, the choice made under A is refused instead of being stored for B.
    auto const before = TRY(workspace_require_account_id(*accounts_));
    std::lock_guard lock(*workspace_lock_);
    auto const after = TRY(workspace_require_account_id(*accounts_));
    if (before != after)
        return std::unexpected(AppError::vote_conflict("account changed while saving workspace selection"));
    return selections_->set_workspace_selection(after, selection);
}

std::optional<SavedWorkspaceNames> read_workspace_ahead(WorkspaceService& workspace)
{
    auto const selection = workspace.get_workspace_selection();
    // The first test covers a failed read, the second a read that found nothing saved.
    if (!selection || !*selection)
        return std::nullopt;
    auto const organizations = workspace.list_organizations();
    if (!organizations)
        return std::nullopt;
    // Matched by id, so a renamed organisation is still found and its current name is used for the
    // project list.
    auto const chosen = std::ranges::find(*organizations, (*selection)->organization_id, &Organization::id);
    if (chosen == organizations->end())
        return std::nullopt;
    auto const projects = workspace.list_projects(chosen->name);
    if (!projects)
        return std::nullopt;
    auto const project = std::ranges::find(*projects, (*selection)->project_id, &OrganizationProject::id);
    if (project == projects->end())
        return std::nullopt;
    return SavedWorkspaceNames{chosen->name, project->name};
}

} // namespace brinkel
