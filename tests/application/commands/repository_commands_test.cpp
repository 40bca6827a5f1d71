/*
 * Runs the two repository link commands through their rows in the command table, with a real use
 * case behind them and an app double that records what it is asked to open or copy. LinkRig lists
 * two repositories on construction, because the commands find a repository only in the last
 * listing. Each outcome is flattened to one string, so a table can state the exact code, message
 * and retry mark expected.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/doubles/quiet_app.hpp"
#include "application/usecase/app_handle.hpp"
#include "tests/application/commands/repository_rig.hpp"

namespace brinkel {
namespace {

using testing::guid;

// Records the text before deciding whether to fail, so a failing call still counts as an attempt.
// The check on the number of attempts in the table test relies on this.
struct LinkApp final : testing::QuietApp {
    Status open_url(std::string_view url) override
    {
        opened.emplace_back(url);
        return fail ? Status(std::unexpected(AppError::internal("no browser"))) : Status();
    }
    Status write_clipboard_text(std::string_view text) override
    {
        copied.emplace_back(text);
        return fail ? Status(std::unexpected(AppError::internal("the clipboard is not available in this shell"))) : Status();
    }
    bool fail = false;
    std::vector<std::string> opened;
    std::vector<std::string> copied;
};

struct LinkRig : testing::RepositoryRig {
    // The aliasing constructor with an empty owner gives a shared_ptr that points at the base's
    // use_case but owns nothing. Copies of it do not keep the use case alive, so they must not
    // outlive the rig.
    std::shared_ptr<RepositoryUseCase> shared{std::shared_ptr<RepositoryUseCase>{}, &use_case};
    LinkApp app;
    AppState state;

    LinkRig()
    {
        state.repository = shared;
        // The state now points at members of this rig, so a copied rig would still act on the app
        // and use case of the first one.
        state.desktop = &app;
        auto disabled = testing::catalog_repository('b', "api");
        disabled.is_disabled = true;
        list({testing::catalog_repository('a', "web"), disabled});
    }

    // Calls the row's body directly with hand-made arguments. The name must be in the command
    // table, since the row found is dereferenced at once. The window label travels in the call
    // beside the arguments, which lets a test pose as another window.
    CommandOutcome run(std::string_view name, std::string repo_id, std::string window = "main")
    {
        auto const scope = testing::repository_scope();
        nlohmann::json const arguments{{"scope",
                                        {{"accountId", scope.account_id},
                                         {"orgId", scope.org_id},
                                         {"orgName", scope.org_name},
                                         {"projectId", scope.project_id}}},
                                       {"repoId", repo_id}};
        // Only the application state is filled in; the app double is reached through its desktop
        // pointer, not through the context's app.
        CommandContext const context{.app_state = &state, .polling_state = nullptr, .app = nullptr};
        CommandRow const* row = find_command_row(name);
        CommandCall const call{CommandArgs(std::string(name), arguments), std::move(window), context};
        return row->body(call);
    }
};

// A success is its own text, "null" for both link commands. An error becomes code, blank, message,
// with " retryable" added only if the flag is set, so a wrong flag fails the comparison as well.
std::string message_of(CommandOutcome const& outcome)
{
    if (outcome)
        return *outcome;
    auto const* error = outcome.error().error();
    return error ? error->code + " " + error->message + (error->retryable ? " retryable" : "") : "refusal";
}

TEST(RepositoryLinkCommands, AnswerInTheirOrderOfChecks)
{
    struct Row {
        char const* name;
        char const* command;
        std::string repo_id;
        std::string window;
        bool fail;
        std::string expected;
    };
    std::string const tray = "tray-popover";
    // The order of checks shows in rows that break two rules at once: the tray row also passes
    // "abc" as its id, yet expects the window error. The first row asks with an upper-case id for
    // a repository listed in lower case, so ids match in either case, while the label "Main" is
    // refused. The disabled repository still opens but gives no clone address.
    std::vector<Row> const rows{
        {"open", "open_repository_web", testing::upper_guid('a'), "main", false, "null"},
        {"copy", "copy_repository_clone_url", guid('a'), "main", false, "null"},
        {"tray window before the id check", "open_repository_web", "abc", tray, false, "URL_NOT_ALLOWED 허용되지 않은 창입니다"},
        {"window label in other case", "copy_repository_clone_url", guid('a'), "Main", false, "URL_NOT_ALLOWED 허용되지 않은 창입니다"},
        {"not a GUID", "open_repository_web", "abc", "main", false, "ADO_BAD_REQUEST repository.detail 요청이 유효하지 않습니다"},
        {"not listed", "open_repository_web", guid('e'), "main", false, "ADO_NOT_FOUND Repository 을(를) 찾을 수 없습니다"},
        {"disabled opens", "open_repository_web", guid('b'), "main", false, "null"},
        {"disabled does not copy", "copy_repository_clone_url", guid('b'), "main", false, "ADO_BAD_REQUEST repository.url 요청이 유효하지 않습니다"},
        {"opener fails", "open_repository_web", guid('a'), "main", true, "URL_NOT_ALLOWED 저장소를 열 수 없습니다 retryable"},
        {"clipboard fails", "copy_repository_clone_url", guid('a'), "main", true, "CLIPBOARD_WRITE_FAILED 클립보드에 복사할 수 없습니다 retryable"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // A new rig for each row keeps the recorded calls of one row out of the count of the next.
        LinkRig rig;
        rig.app.fail = row.fail;
        EXPECT_EQ(message_of(rig.run(row.command, row.repo_id, row.window)), row.expected);
        // The app is reached once on success, and once when it is told to fail. In the other rows
        // a check stops the command first, so nothing may be recorded: "not a GUID" expects 0.
        bool const acted = row.expected == "null" || row.fail;
        EXPECT_EQ(rig.app.opened.size() + rig.app.copied.size(), acted ? 1U : 0U);
    }
}

TEST(RepositoryLinkCommands, HandOnTheListedAddressAndNameAMissingClipboard)
{
    LinkRig rig;
    ASSERT_EQ(rig.run("open_repository_web", guid('a')), "null");
    EXPECT_EQ(rig.app.opened, std::vector<std::string>{"https://dev.azure.com/contoso/Web/_git/web"});
    // Set only after the open has succeeded, so that one rig serves both halves of the test.
    rig.app.fail = true;
    auto const copied = rig.run("copy_repository_clone_url", guid('a'));
    ASSERT_FALSE(copied);
    // The app's own error text is handed on as the hint, apart from the fixed message that the
    // table test compares.
    EXPECT_EQ(copied.error().error()->hint, std::optional<std::string>("the clipboard is not available in this shell"));
}

} // namespace
} // namespace brinkel
