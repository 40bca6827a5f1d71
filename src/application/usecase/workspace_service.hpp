#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/account_repository.hpp"
#include "domain/workspace_selection_store.hpp"
#include "support/result.hpp"

namespace brinkel {

// The organisations and projects the signed-in user can work in, and the workspace each
// account chose. The workspace lock makes the selection reads and writes, and sign-out's
// clean-up of them, run one at a time.
class WorkspaceService {
public:
    WorkspaceService(std::shared_ptr<AccountRepository> accounts,
                     std::shared_ptr<WorkspaceSelectionStore> selections);

    Result<std::vector<Organization>> list_organizations();
    // ADO_NOT_FOUND "Organization" for a name that is blank; the rest goes trimmed.
    Result<std::vector<OrganizationProject>> list_projects(std::string_view org);
    Result<std::optional<WorkspaceSelection>> get_workspace_selection();
    // VOTE_CONFLICT when the signed-in account changed while waiting for the lock.
    Status set_workspace_selection(UncheckedWorkspaceSelection const& selection);

    AccountRepository& accounts() const { return *accounts_; }
    WorkspaceSelectionStore& selections() const { return *selections_; }
    std::mutex& workspace_lock() const { return *workspace_lock_; }

private:
    std::shared_ptr<AccountRepository> accounts_;
    std::shared_ptr<WorkspaceSelectionStore> selections_;
    std::shared_ptr<std::mutex> workspace_lock_;
};

std::shared_ptr<WorkspaceService> new_workspace_service(std::shared_ptr<AccountRepository> accounts,
                                                        std::shared_ptr<WorkspaceSelectionStore> selections);

// The names the saved workspace's lists are read under, once both are found.
struct SavedWorkspaceNames {
    std::string org;
    std::string project;

    bool operator==(SavedWorkspaceNames const&) const = default;
};

// What the first screen asks for, read before it asks: the account (from the service, so a
// refused sign-in still ends at the sign-in screen), the saved workspace and its organisation's
// projects. The answers are then remembered or cached where the page's own reads look. Gives
// the saved workspace's names when its organisation and project are both still there.
std::optional<SavedWorkspaceNames> read_workspace_ahead(WorkspaceService& workspace);

// The signed-in account's id; ADO_UNAUTHORIZED when nobody is signed in.
Result<std::string> workspace_require_account_id(CurrentAccountReader& accounts);

} // namespace brinkel
