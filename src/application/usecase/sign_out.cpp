/*
 * Ends a sign-in and then clears the state tied to it. The scope is settled first, where none
 * stands for every sign-in, and it then steers the repository scopes, the logout and the selection
 * cleanup. The pin gate is held throughout, the workspace lock only from the account read to the
 * end of the selection cleanup.
 */
#include "application/usecase/sign_out.hpp"

#include <mutex>
#include <string>

#include "support/diagnostics.hpp"

namespace brinkel {

namespace {

// The organisation whose sign-in ends, or none for every sign-in.
Result<std::optional<std::string_view>> effective_organisation(std::optional<std::string_view> org,
                                                               AccountRepository& accounts)
{
    if (!org)
        return std::optional<std::string_view>();
    auto const account = TRY(accounts.get_account());
    if (!account)
        return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    // Widens the request: an organisation named for an account without a personal access token
    // becomes none, which sign_out treats as every sign-in.
    if (account->auth_method != AuthMethod::pat)
        return std::optional<std::string_view>();
    return org;
}

} // namespace

Status sign_out(std::optional<std::string_view> org, RepositoryUseCase& repositories, WorkspaceService& workspace,
                CommentPresetMemory* presets)
{
    std::lock_guard gate(repositories.pin_gate());
    AccountRepository& accounts = workspace.accounts();
    auto const ending = TRY(effective_organisation(org, accounts));
    repositories.forget_repository_scopes(ending);

    std::optional<std::string> account_id;
    {
        std::lock_guard lock(workspace.workspace_lock());
        // The id has to be read before the logout, since the account may be gone afterwards and
        // both the selection and the preset cleanup need it.
        auto const account = TRY(accounts.get_account());
        if (account)
            account_id = account->id;
        TRY(accounts.logout(ending));
        Status cleared;
        // With every sign-in ending, all selections go, even if no account was found; otherwise
        // only this account's selection does.
        if (!ending)
            cleared = workspace.selections().clear_all_workspace_selections();
        else if (account_id)
            cleared = workspace.selections().clear_workspace_selection(*account_id);
        // The sign-in has ended; a selection left in the file is only a warning.
        if (!cleared)
            diag_warn(sign_out_target, "workspace preference cleanup failed after logout",
                      {{"error", app_error_message(cleared.error())}});
    }
    // Done once the workspace lock is released, and for the whole account even when just one
    // organisation was signed out.
    if (account_id && presets != nullptr)
        presets->clear_comment_preset_cache(*account_id);
    return {};
}

} // namespace brinkel
