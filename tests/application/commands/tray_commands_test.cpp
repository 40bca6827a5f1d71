/*
 * Runs the tray commands by name against fake pull request, build and account sources, and checks
 * the JSON answers along with what reached the badge and the main window. The fixture builds one
 * tray use case over the fakes, attaches a recording badge indicator and passes both state and
 * application to each command through the context. The tray use case carries state between calls,
 * namely the chosen workspace and the last count shown, so the order of calls within a test
 * matters. Most tests therefore choose a workspace first and then change what the fakes answer.
 */
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/doubles/quiet_app.hpp"
#include "application/usecase/app_handle.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/tray_use_case.hpp"
#include "lib/command_catalog.hpp"
#include "tests/support/doubles/fake_accounts.hpp"
#include "tests/support/doubles/fake_build_repository.hpp"

namespace brinkel {
namespace {

using nlohmann::json;

// Gives the same answer to each call until a test replaces it, and notes what was asked for.
class FakeLists final : public PrListReader {
public:
    Result<std::vector<PullRequest>> answer = std::vector<PullRequest>{};
    std::vector<std::string> calls;

    Result<std::vector<PullRequest>> list_pull_requests(std::string_view org, std::string_view project,
                                                        PrListFilter filter) override
    {
        // Joined with bars, so spaces inside a name stay visible: org " o " and project "p" give "
        // o |p|" and then the number of the filter.
        calls.push_back(std::string(org) + "|" + std::string(project) + "|" + std::to_string(int(filter)));
        return answer;
    }
    Result<std::vector<PullRequest>> list_repository_pull_requests(std::string_view, std::string_view,
                                                                   std::string_view, PrListFilter) override
    {
        // An error and not an empty list, so a tray command that took this path would not pass for
        // one that found nothing.
        return std::unexpected(AppError::internal("not used here"));
    }
};

// Lists each count it is told to show, which makes a repeated or a missing update visible.
class RecordingIndicator final : public BadgeIndicator {
public:
    Status show_count(std::uint32_t count) override
    {
        shown.push_back(count);
        return {};
    }
    std::vector<std::uint32_t> shown;
};

class WindowApp final : public testing::QuietApp {
public:
    Status emit_to_all(std::string_view event_name, std::string json_text) override
    {
        // Name and payload share one string, so a single comparison covers both.
        events.push_back(std::string(event_name) + " " + json_text);
        return {};
    }
    void raise_main_window_from_tray() override { ++raised; }
    void quit_app() override { ++quits; }

    std::vector<std::string> events;
    int raised = 0;
    int quits = 0;
};

// A reviewer who has not voted yet, which is what makes a pull request wait for that person.
PrReviewer open_vote(std::string id)
{
    PrReviewer reviewer;
    reviewer.id = std::move(id);
    reviewer.vote = ReviewerVote::no_vote;
    return reviewer;
}

PullRequest pull_request(std::uint32_t id, std::int64_t created_ms, bool awaiting)
{
    PullRequest pr;
    pr.id = id;
    pr.title = "PR " + std::to_string(id);
    pr.created_at = utc_instant_from_epoch_millis(created_ms);
    // "me" is the id of the account the fixture signs in, so such a pull request counts towards
    // the badge.
    if (awaiting)
        pr.reviewers.push_back(open_vote("me"));
    return pr;
}

// The run is always completed; only the result varies, and it may be missing.
Build build(std::uint32_t id, std::optional<BuildResult> result)
{
    Build run;
    run.id = id;
    run.status = BuildRunStatus::completed;
    run.result = result;
    return run;
}

class TrayCommandsTest : public ::testing::Test {
protected:
    // The fakes have initialisers of their own, so they exist before this body hands them to the
    // use case.
    TrayCommandsTest()
    {
        accounts->account = std::optional<Account>(Account{"me", "Me", AuthMethod::pat, {}});
        state.tray = new_tray_use_case(lists, builds, accounts);
        state.tray->set_badge_indicator(indicator);
    }

    // Calls the catalogue row directly, with "tray-popover" as the caller where the shared helper
    // passes "main".
    CommandOutcome run(std::string_view name, json args = json::object())
    {
        CommandRow const* row = find_command_row(name);
        if (row == nullptr || row->body == nullptr) {
            ADD_FAILURE() << "no built command " << name;
            return std::unexpected(CommandFailure::refusal("missing"));
        }
        CommandCall const call{CommandArgs(std::string(name), std::move(args)), "tray-popover", context};
        return row->body(call);
    }
    // For commands that have to succeed. After a failure it gives a JSON null, so there is no
    // missing outcome to parse.
    json answer(std::string_view name, json args = json::object())
    {
        auto outcome = run(name, std::move(args));
        if (!outcome) {
            ADD_FAILURE() << name << " failed";
            return nullptr;
        }
        return json::parse(*outcome);
    }
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    void choose_workspace() { ASSERT_TRUE(run("set_tray_workspace", {{"org", "o"}, {"project", "p"}})); }

    std::shared_ptr<FakeLists> lists = std::make_shared<FakeLists>();
    std::shared_ptr<FakeBuildRepository> builds = std::make_shared<FakeBuildRepository>();
    std::shared_ptr<testing::FakeAccounts> accounts = std::make_shared<testing::FakeAccounts>();
    std::shared_ptr<RecordingIndicator> indicator = std::make_shared<RecordingIndicator>();
    WindowApp app;
    AppState state;
    // Points at the two members above. There is no polling state, so a command tested here has to
    // do without one.
    CommandContext context{&state, nullptr, &app};
};

TEST_F(TrayCommandsTest, BadgeCountWithoutWorkspaceOrSignInIsZeroAndShown)
{
    EXPECT_EQ(answer("get_badge_count"), 0);
    // Nothing had been shown before, so even a 0 is passed on the first time.
    EXPECT_EQ(indicator->shown, std::vector<std::uint32_t>{0});
    EXPECT_TRUE(lists->calls.empty());

    choose_workspace();
    // The workspace is set now, so the missing account alone has to keep the list from being
    // fetched.
    accounts->account = std::optional<Account>();
    EXPECT_EQ(answer("get_badge_count"), 0);
    // Signed out: nothing is fetched, and the unchanged 0 is not shown again.
    EXPECT_TRUE(lists->calls.empty());
    EXPECT_EQ(indicator->shown.size(), 1u);
}

TEST_F(TrayCommandsTest, BadgeCountKeepsTheLastShownValueWhenTheListFails)
{
    choose_workspace();
    lists->answer = std::unexpected(AppError(AppErrorKind::network_offline));
    EXPECT_EQ(answer("get_badge_count"), 0); // nothing was shown yet
    // The 0 answered above is only a fallback; a failed list sends nothing to the indicator.
    EXPECT_TRUE(indicator->shown.empty());

    std::vector<PullRequest> four;
    for (std::uint32_t id = 1; id <= 4; ++id)
        four.push_back(pull_request(id, id, true));
    lists->answer = four;
    EXPECT_EQ(answer("get_badge_count"), 4);
    EXPECT_EQ(lists->calls.back(), "o|p|" + std::to_string(int(PrListFilter::assigned)));

    lists->answer = std::unexpected(AppError(AppErrorKind::network_offline));
    // The last count shown is answered again, so a lost connection does not make the badge drop to
    // 0.
    EXPECT_EQ(answer("get_badge_count"), 4);
    // One entry for three calls: neither failure reached the indicator.
    EXPECT_EQ(indicator->shown, std::vector<std::uint32_t>{4});
}

TEST_F(TrayCommandsTest, AnEqualCountIsShownOnceAndAChangeEachTime)
{
    struct Row {
        std::vector<std::uint32_t> counts;
        std::vector<std::uint32_t> shown;
    };
    // 5, 0, 5 is shown three times because each value differs from the one before it. 0, 0 is
    // shown once, so "nothing shown yet" is not the same as a shown 0.
    Row const rows[] = {{{5, 5}, {5}}, {{5, 0, 5}, {5, 0, 5}}, {{0, 0}, {0}}};
    for (auto const& row : rows) {
        // The last count shown lives in the use case, so each row needs a new one.
        auto tray = new_tray_use_case(lists, builds, accounts);
        auto recorder = std::make_shared<RecordingIndicator>();
        tray->set_badge_indicator(recorder);
        for (auto const count : row.counts)
            tray->update_badge_count(count);
        EXPECT_EQ(recorder->shown, row.shown);
    }
}

TEST_F(TrayCommandsTest, WorkspaceRules)
{
    choose_workspace();
    // A blank project clears the workspace.
    ASSERT_TRUE(run("set_tray_workspace", {{"org", "o"}, {"project", "  "}}));
    // The blank project drops the organisation too: both are null, although "o" was sent.
    EXPECT_EQ(answer("get_tray_snapshot"),
              json::parse(R"({"org":null,"project":null,"badgeCount":0,"pullRequests":[],"failedBuilds":[]})"));
    EXPECT_EQ(indicator->shown, std::vector<std::uint32_t>{0});

    // Kept as sent, spaces and all.
    ASSERT_TRUE(run("set_tray_workspace", {{"org", " o "}, {"project", "p"}}));
    auto const snapshot = answer("get_tray_snapshot");
    EXPECT_EQ(snapshot["org"], " o ");
    // Six characters cover " o |p|" and leave out the number of the filter.
    EXPECT_EQ(lists->calls.back().substr(0, 6), " o |p|");

    // Another type is refused before anything changes.
    auto const refused = run("set_tray_workspace", {{"org", 7}, {"project", "p"}});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is_refusal());
    // Still the workspace from the call before, so the valid project of the refused call was not
    // taken over on its own.
    EXPECT_EQ(state.tray->read_tray_workspace(), (TrayWorkspace{" o ", "p"}));
}

TEST_F(TrayCommandsTest, SnapshotListsTheFiveNewestAndCountsThemAll)
{
    choose_workspace();
    std::vector<PullRequest> seven;
    // Created at 1..7 ms in a shuffled order; two share a time and keep their order.
    for (auto [id, created] : std::vector<std::pair<std::uint32_t, std::int64_t>>{
             {1, 3}, {2, 7}, {3, 1}, {4, 5}, {5, 5}, {6, 2}, {7, 6}})
        seven.push_back(pull_request(id, created, true));
    lists->answer = seven;
    auto const snapshot = answer("get_tray_snapshot");
    std::vector<int> ids;
    for (auto const& item : snapshot["pullRequests"])
        ids.push_back(item["id"]);
    // By creation time this is 7, 6, 5, 5 and 3 ms. Ids 4 and 5 share 5 ms and stay in list order;
    // ids 6 and 3, at 2 and 1 ms, are cut off.
    EXPECT_EQ(ids, (std::vector<int>{2, 7, 4, 5, 1}));
    // Counted over the whole list and not over the five that are returned.
    EXPECT_EQ(snapshot["badgeCount"], 7);
    EXPECT_EQ(snapshot["pullRequests"][0]["awaitingMyVote"], true);
    EXPECT_EQ(indicator->shown, std::vector<std::uint32_t>{7});
}

TEST_F(TrayCommandsTest, FailedBuildsKeepTheRepositoryOrderUpToFive)
{
    choose_workspace();
    struct Row {
        char const* name;
        std::vector<Build> builds;
        std::vector<int> failed_ids;
    };
    // Every fourth run failed, so 4, 8 and 12 remain. The others succeeded, succeeded in part or
    // have no result, and none of these counts as failed.
    std::vector<Build> three_of_twelve;
    for (std::uint32_t id = 1; id <= 12; ++id)
        three_of_twelve.push_back(build(id, id % 4 == 0 ? std::optional(BuildResult::failed)
                                            : id % 4 == 1 ? std::optional(BuildResult::succeeded)
                                            : id % 4 == 2 ? std::optional(BuildResult::partially_succeeded)
                                                          : std::nullopt));
    // Ids run from 20 down to 13, so an answer sorted upwards by id would differ. The first five
    // are 20 to 16.
    std::vector<Build> eight_failed;
    for (std::uint32_t id = 20; id > 12; --id)
        eight_failed.push_back(build(id, BuildResult::failed));
    eight_failed.push_back(build(1, BuildResult::canceled));
    std::vector<Row> const rows = {
        {"three of twelve", three_of_twelve, {4, 8, 12}},
        {"eight failed", eight_failed, {20, 19, 18, 17, 16}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        builds->set_builds(row.builds);
        auto const snapshot = answer("get_tray_snapshot");
        std::vector<int> ids;
        for (auto const& item : snapshot["failedBuilds"])
            ids.push_back(item["id"]);
        EXPECT_EQ(ids, row.failed_ids);
    }
}

TEST_F(TrayCommandsTest, SnapshotFailuresAndAbsences)
{
    choose_workspace();
    // It waits for "me", so it would count as 1 if that account were still signed in further down.
    lists->answer = std::vector<PullRequest>{pull_request(1, 1, true)};

    // A failed build list leaves only the pull requests.
    builds->set_builds(std::unexpected(AppError(AppErrorKind::network_offline)));
    auto snapshot = answer("get_tray_snapshot");
    EXPECT_EQ(snapshot["failedBuilds"], json::array());
    EXPECT_EQ(snapshot["pullRequests"].size(), 1u);

    // Nobody signed in: the list is shown with a count of 0.
    accounts->account = std::optional<Account>();
    snapshot = answer("get_tray_snapshot");
    EXPECT_EQ(snapshot["pullRequests"].size(), 1u);
    // Without an account there is no reviewer to match, so no pull request can be waiting for the
    // user.
    EXPECT_EQ(snapshot["badgeCount"], 0);

    // A failed pull request list fails the command and leaves the badge.
    auto const shown_before = indicator->shown;
    lists->answer = std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    auto const failed = run("get_tray_snapshot");
    ASSERT_FALSE(failed);
    ASSERT_NE(failed.error().error(), nullptr);
    EXPECT_EQ(failed.error().error()->code, "ADO_UNAUTHORIZED");
    // Compared with a copy taken before the call, so neither a 0 nor a repeat of the old count may
    // be shown.
    EXPECT_EQ(indicator->shown, shown_before);
}

// The window is raised whenever the arguments can be read. The event needs all three values: an
// empty repoId counts as present, a null project does not.
TEST_F(TrayCommandsTest, OpenMainWindowEmitsOnlyWithAllThreeValues)
{
    struct Row {
        char const* name;
        json args;
        bool refused;
        std::vector<std::string> events;
    };
    std::vector<Row> const rows = {
        {"nothing", json::object(), false, {}},
        {"all three", {{"prId", 42}, {"repoId", "r"}, {"project", "p"}}, false,
         {R"(open-pull-request {"prId":42,"repoId":"r","project":"p"})"}},
        {"empty repo id passes", {{"prId", 42}, {"repoId", ""}, {"project", "p"}}, false,
         {R"(open-pull-request {"prId":42,"repoId":"","project":"p"})"}},
        {"no project", {{"prId", 42}, {"repoId", "r"}, {"project", nullptr}}, false, {}},
        {"negative id", {{"prId", -1}}, true, {}},
        {"fractional id", {{"prId", 1.5}}, true, {}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        app.events.clear();
        // The counter adds up over the rows, so only the difference belongs to this one.
        int const raised_before = app.raised;
        auto const outcome = run("open_main_window", row.args);
        EXPECT_EQ(!outcome, row.refused);
        // A refused call must not bring up the window either.
        EXPECT_EQ(app.raised - raised_before, row.refused ? 0 : 1);
        EXPECT_EQ(app.events, row.events);
    }
}

TEST_F(TrayCommandsTest, QuitEndsTheProgram)
{
    auto const outcome = run("quit_app");
    ASSERT_TRUE(outcome);
    // The command has nothing to report, so a success is the JSON text null.
    EXPECT_EQ(*outcome, "null");
    EXPECT_EQ(app.quits, 1);
}

} // namespace
} // namespace brinkel
