/*
 * Runs the organisation, project and workspace selection commands by name against a real workspace
 * service, with a fake account source in front and a JSON preferences store on disk behind. A test
 * sets answers on the fake, runs a command with JSON arguments and compares the JSON answer or the
 * error code. The fake is shared between test and service, so an account changed in mid-test is
 * what the next command sees. The tests cover order, trimming, storage per account and the rule
 * that a refused save leaves no settings file.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "application/usecase/workspace_service.hpp"
#include "infrastructure/cache/json_preferences_store.hpp"
#include "tests/application/commands/session_commands_support.hpp"

namespace brinkel {
namespace {

using testing::FakeAccounts;
using testing::outcome_code;

// Members are built in declaration order, and that order matters: the store is loaded from dir,
// and the constructor body hands accounts and selections to the service.
struct Rig {
    // The process id keeps test processes running side by side apart, and the object address does
    // the same for two rigs alive at once in one process.
    std::filesystem::path dir = std::filesystem::temp_directory_path()
                                / ("brinkel-workspace-" + std::to_string(::getpid()) + "-"
                                   + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    std::shared_ptr<cache::JsonPreferencesStore> selections = cache::JsonPreferencesStore::load(dir);
    AppState state;

    Rig()
    {
        state.account = accounts;
        state.workspace = new_workspace_service(accounts, selections);
    }
    // A test that saved nothing may have no directory here; remove_all treats a missing path as
    // nothing to do.
    ~Rig() { std::filesystem::remove_all(dir); }

    CommandOutcome run(std::string_view name, nlohmann::json arguments = nlohmann::json::object())
    {
        return testing::run_command(name, std::move(arguments), state);
    }
};

// The command expects both ids nested under a "selection" key, so the helper builds that wrapper
// as well.
nlohmann::json selection(std::string organization_id, std::string project_id)
{
    return {{"selection", {{"organizationId", organization_id}, {"projectId", project_id}}}};
}

TEST(ListCommands, KeepTheRepositoriesOrderAndMemberOrder)
{
    Rig rig;
    // Both lists are given out of order by name and by id, so a sort anywhere on the way would
    // swap the entries and fail the comparison.
    rig.accounts->organizations = std::vector<Organization>{{"zeta", "id-z", "https://z"}, {"alpha", "id-a", "https://a"}};
    rig.accounts->projects = std::vector<OrganizationProject>{{"p2", "Zeta", "contoso"}, {"p1", "Alpha", "contoso"}};
    EXPECT_EQ(rig.run("list_organizations"),
              R"([{"name":"zeta","id":"id-z","url":"https://z"},{"name":"alpha","id":"id-a","url":"https://a"}])");
    EXPECT_EQ(rig.run("list_projects", {{"org", "contoso"}}),
              R"([{"id":"p2","name":"Zeta","orgName":"contoso"},{"id":"p1","name":"Alpha","orgName":"contoso"}])");
}

TEST(ListCommands, ProjectsAskForTheTrimmedOrganisation)
{
    struct Row {
        char const* org;
        std::optional<std::string> asked; // none: refused without asking
    };
    // U+3000 is the ideographic space, so trimming has to reach beyond ASCII blanks. A name that
    // is blank after trimming is refused before the repository is asked.
    std::vector<Row> const rows{
        {" c ", "c"}, {"\u3000contoso\t", "contoso"}, {"   ", std::nullopt}, {"", std::nullopt}};
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string("[") + row.org + "]");
        // A new rig for each row keeps project_requests down to the requests of that row.
        Rig rig;
        auto const answer = rig.run("list_projects", {{"org", row.org}});
        if (row.asked) {
            EXPECT_EQ(answer, "[]");
            EXPECT_EQ(rig.accounts->project_requests, std::vector<std::string>{*row.asked});
        } else {
            // The assertion has to come first, because error() may be called only on an outcome
            // that holds no value.
            ASSERT_FALSE(answer.has_value());
            ASSERT_NE(answer.error().error(), nullptr);
            EXPECT_EQ(answer.error().error()->code, "ADO_NOT_FOUND");
            EXPECT_NE(answer.error().error()->message.find("Organization"), std::string::npos);
            EXPECT_TRUE(rig.accounts->project_requests.empty());
        }
    }
}

TEST(ListCommands, RepositoryErrorsPassThrough)
{
    Rig rig;
    // Each command gets its own kind of failure, so a code mixed up between the two or replaced by
    // a general one would show.
    rig.accounts->organizations = std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    rig.accounts->projects = std::unexpected(AppError::ado_rate_limited(12));
    EXPECT_EQ(outcome_code(rig.run("list_organizations")), "ADO_UNAUTHORIZED");
    EXPECT_EQ(outcome_code(rig.run("list_projects", {{"org", "contoso"}})), "ADO_RATE_LIMITED");
}

TEST(WorkspaceSelectionCommands, SavedPerAccountTrimmedAndAnsweredAsReceived)
{
    Rig rig;
    rig.accounts->account = std::optional(testing::dana("user-1"));
    EXPECT_EQ(rig.run("get_workspace_selection"), "null");

    // The answer repeats the id with its blanks, while the read that follows returns "org-1":
    // trimming applies to what is stored, not to the reply.
    EXPECT_EQ(rig.run("set_workspace_selection", selection("  org-1 ", "proj-1")),
              R"({"organizationId":"  org-1 ","projectId":"proj-1"})");
    EXPECT_EQ(rig.run("get_workspace_selection"), R"({"organizationId":"org-1","projectId":"proj-1"})");

    // Switching the account must hide the first user's choice, which shows that the selection is
    // kept under the account id.
    rig.accounts->account = std::optional(testing::dana("user-2"));
    EXPECT_EQ(rig.run("get_workspace_selection"), "null");
}

TEST(WorkspaceSelectionCommands, RefusalsStoreNothing)
{
    Rig rig;
    // No account is set on the rig yet, so both reading and saving are refused as unauthorised.
    EXPECT_EQ(outcome_code(rig.run("get_workspace_selection")), "ADO_UNAUTHORIZED");
    EXPECT_EQ(outcome_code(rig.run("set_workspace_selection", selection("org-1", "proj-1"))), "ADO_UNAUTHORIZED");

    rig.accounts->account = std::optional(testing::dana("user-1"));
    // A project id of two blanks is empty once trimmed and fails the request, even though the
    // organisation id is good.
    EXPECT_EQ(outcome_code(rig.run("set_workspace_selection", selection("org-1", "  "))), "ADO_BAD_REQUEST");

    // Another account signed in between the lookup before the lock and the one under it.
    rig.accounts->account_answers.push_back(std::optional(testing::dana("user-1")));
    rig.accounts->account_answers.push_back(std::optional(testing::dana("user-2")));
    auto const changed = rig.run("set_workspace_selection", selection("org-1", "proj-1"));
    ASSERT_FALSE(changed.has_value());
    ASSERT_NE(changed.error().error(), nullptr);
    EXPECT_EQ(changed.error().error()->code, "VOTE_CONFLICT");
    EXPECT_NE(changed.error().error()->message.find("account changed while saving workspace selection"),
              std::string::npos);

    // Both accounts are read back, since a save caught by the account change could have landed
    // under either of them. The missing file then shows that none of the refusals above wrote to
    // disk.
    rig.accounts->account = std::optional(testing::dana("user-2"));
    EXPECT_EQ(rig.run("get_workspace_selection"), "null");
    rig.accounts->account = std::optional(testing::dana("user-1"));
    EXPECT_EQ(rig.run("get_workspace_selection"), "null");
    EXPECT_FALSE(std::filesystem::exists(rig.dir / "settings.json"));
}

} // namespace
} // namespace brinkel
