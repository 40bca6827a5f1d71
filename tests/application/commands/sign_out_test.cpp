/*
 * Checks what a sign-out removes from the account store, the remembered listings and pins, the
 * workspace selection and the comment presets, and what stays when a step fails. The rig fills the
 * listing and pin memory for two organisations while it is built, then runs sign_out over that use
 * case, a workspace service and recording doubles. The doubles note an account id or "*", so a
 * test can compare how far each cleanup went. The sign-in method sets the scope: a PAT account can
 * leave a single organisation, an Entra account leaves them all.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/usecase/sign_out.hpp"
#include "support/diagnostics.hpp"
#include "tests/application/commands/repository_rig.hpp"
#include "tests/support/doubles/capturing_sink.hpp"

namespace brinkel {
namespace {

using testing::guid;
using testing::repository_scope;

// Records which selections were cleared.
class RecordingSelections final : public WorkspaceSelectionStore {
public:
    Result<std::optional<WorkspaceSelection>> get_workspace_selection(std::string_view) const override
    {
        return std::optional<WorkspaceSelection>();
    }
    Status set_workspace_selection(std::string_view, UncheckedWorkspaceSelection const&) override { return {}; }
    Status clear_workspace_selection(std::string_view account_id) override
    {
        // Noted before the result is returned, so a cleanup that fails still shows as attempted.
        cleared.push_back(std::string(account_id));
        return result;
    }
    Status clear_all_workspace_selections() override
    {
        cleared.push_back("*");
        return result;
    }

    // Success by default. An error placed here makes both clearing calls fail.
    Status result;
    std::vector<std::string> cleared; // account ids, "*" for all
};

// Records whose presets were forgotten; an absent account id is written as "*".
class RecordingPresetMemory final : public CommentPresetMemory {
public:
    Result<CommentPresetList> fetch_comment_presets() override { return CommentPresetList{}; }
    void clear_comment_preset_cache(std::optional<std::string_view> account_id) override
    {
        cleared.push_back(account_id ? std::string(*account_id) : "*");
    }
    std::vector<std::string> cleared;
};

// Adds fabrikam to the contoso organisation that dana() brings. Its id "org-2" is the one
// other_scope uses.
Account two_organisation_pat_account()
{
    Account account = testing::dana();
    account.organizations.push_back({"fabrikam", "org-2", "https://dev.azure.com/fabrikam"});
    return account;
}

struct SignOutRig : testing::RepositoryRig {
    std::shared_ptr<RecordingSelections> selections = std::make_shared<RecordingSelections>();
    std::shared_ptr<WorkspaceService> workspace = new_workspace_service(accounts, selections);
    RecordingPresetMemory presets;
    RepositoryScopeDto const other_scope{"user-1", "org-2", "fabrikam", "proj-9"};

    // Fills the memories through the use case itself. The checks are EXPECT and not ASSERT,
    // because a fatal assertion returns from the function and cannot be used in a constructor.
    explicit SignOutRig(Account account)
    {
        accounts->account = std::optional(account);
        // Listings and pins remembered for both organisations.
        list();
        // Changed only after list(), so the other scope remembers repository 'c' while the first
        // keeps what the rig listed, among it 'a'.
        catalog->repositories = std::vector<CatalogRepository>{testing::catalog_repository('c', "tools")};
        EXPECT_TRUE(use_case.list_repositories(other_scope));
        EXPECT_TRUE(use_case.get_repository_pins(repository_scope()));
        EXPECT_TRUE(use_case.get_repository_pins(other_scope));
    }

    // The call is qualified because this member hides the free function of the same name.
    Status sign_out(std::optional<std::string_view> org) { return brinkel::sign_out(org, use_case, *workspace, &presets); }

    // Whether the scope's listing is still remembered.
    bool remembers(RepositoryScopeDto const& scope, char id)
    {
        return use_case.lookup_repository_detail(scope, guid(id)).has_value();
    }
};

TEST(SignOut, APatAccountSigningOutOfOneOrganisationForgetsOnlyThatOrganisation)
{
    SignOutRig rig(two_organisation_pat_account());
    ASSERT_TRUE(rig.sign_out("contoso"));
    EXPECT_EQ(rig.accounts->logouts, (std::vector<std::optional<std::string>>{std::string("contoso")}));
    EXPECT_FALSE(rig.remembers(repository_scope(), 'a'));
    EXPECT_TRUE(rig.remembers(rig.other_scope, 'c'));
    // The account's selection goes even though it may point at the other organisation.
    EXPECT_EQ(rig.selections->cleared, std::vector<std::string>{"user-1"});
    EXPECT_EQ(rig.presets.cleared, std::vector<std::string>{"user-1"});
    // Pin memory of the signed-out organisation only: its store is read again, the other's not.
    int const loads = rig.pins->loads;
    // The count is taken before both reads. This one is answered from memory and leaves it alone,
    // and the next one raises it by one.
    EXPECT_TRUE(rig.use_case.get_repository_pins(rig.other_scope));
    EXPECT_EQ(rig.pins->loads, loads);
    EXPECT_TRUE(rig.use_case.get_repository_pins(repository_scope()));
    EXPECT_EQ(rig.pins->loads, loads + 1);
}

TEST(SignOut, AnEntraAccountAlwaysSignsOutOfEverything)
{
    Account entra = two_organisation_pat_account();
    entra.auth_method = AuthMethod::entra_pkce;
    SignOutRig rig(entra);
    ASSERT_TRUE(rig.sign_out("contoso"));
    // The organisation named in the call is dropped: the account store is asked to log out without
    // one.
    EXPECT_EQ(rig.accounts->logouts, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_FALSE(rig.remembers(repository_scope(), 'a'));
    EXPECT_FALSE(rig.remembers(rig.other_scope, 'c'));
    EXPECT_EQ(rig.selections->cleared, std::vector<std::string>{"*"});
    // Presets are kept by account, so this stays "user-1" even though the selections are cleared
    // for everyone.
    EXPECT_EQ(rig.presets.cleared, std::vector<std::string>{"user-1"});
}

TEST(SignOut, SignedOutNamingAnOrganisationIsRefusedWithoutOneItStillCleansUp)
{
    SignOutRig rig(two_organisation_pat_account());
    // Dropped only now, because the rig needed an account while it filled its memories.
    rig.accounts->account = std::optional<Account>();
    auto const refused = rig.sign_out("contoso");
    ASSERT_FALSE(refused);
    EXPECT_EQ(app_error_code(refused.error()), "ADO_UNAUTHORIZED");
    EXPECT_TRUE(rig.accounts->logouts.empty());
    // The refusal comes before any cleanup, so nothing is half removed.
    EXPECT_TRUE(rig.selections->cleared.empty());

    ASSERT_TRUE(rig.sign_out(std::nullopt));
    EXPECT_EQ(rig.accounts->logouts, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(rig.selections->cleared, std::vector<std::string>{"*"});
    // Nobody was signed in: no account's presets to forget.
    EXPECT_TRUE(rig.presets.cleared.empty());
}

TEST(SignOut, AFailedSignOutKeepsSelectionAndPresetsAFailedSelectionCleanupOnlyWarns)
{
    SignOutRig rig(two_organisation_pat_account());
    rig.accounts->logout_result = std::unexpected(AppError::cache_unavailable("remove failed"));
    EXPECT_FALSE(rig.sign_out(std::nullopt));
    EXPECT_TRUE(rig.selections->cleared.empty());
    EXPECT_TRUE(rig.presets.cleared.empty());
    // The remembered listings go even though the logout failed, unlike the selection and the
    // presets.
    EXPECT_FALSE(rig.remembers(repository_scope(), 'a'));

    // The same rig goes on: the logout works now, and the failure moves to the selection cleanup.
    rig.accounts->logout_result = Status();
    rig.selections->result = std::unexpected(AppError::internal("read-only"));
    auto sink = std::make_shared<CapturingSink>();
    ScopedDiagSink installed(sink);
    EXPECT_TRUE(rig.sign_out(std::nullopt));
    // The presets are forgotten although the step for the selection failed. A single entry also
    // confirms that the first attempt added none.
    EXPECT_EQ(rig.presets.cleared, std::vector<std::string>{"user-1"});
    auto const warnings = sink->events_with_message("workspace preference cleanup failed after logout");
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0].level, DiagLevel::warn);
}

} // namespace
} // namespace brinkel
