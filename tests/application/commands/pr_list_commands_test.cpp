/*
 * Runs the pull request list commands and the sidebar summary through their catalogue rows, on a
 * service built over fakes. A test sets the fake account, clock or list answer, runs a command by
 * name with JSON arguments, then compares the JSON text or the error code and message. The fixture
 * and the service share these fakes, so a change between two runs shows in the next one. The
 * recorded calls and the account counter show how far a command got before it answered, which is
 * how the tests pin the order of its steps.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application/usecase/app_state.hpp"
#include "application/usecase/pr_service.hpp"
#include "lib/command_catalog.hpp"
#include "support/rfc3339.hpp"
#include "tests/support/doubles/fake_accounts.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"

namespace brinkel {
namespace {

// An error rather than an empty list, so a command that strays into such an operation cannot look
// like a success.
std::unexpected<AppError> not_here() { return std::unexpected(AppError::internal("not expected here")); }

// The defaulted comparison covers all four fields, so a test can compare the whole log with a
// literal list, order included.
struct ListCall {
    std::string op;
    std::string org;
    std::string project;
    PrListFilter filter;
    bool operator==(ListCall const&) const = default;
};

// Only the lists: the list commands reach nothing else of the pull requests.
class FakePrs final : public PrListReader {
public:
    // Both operations return this until a test replaces it; the starting value is a successful
    // empty list.
    Result<std::vector<PullRequest>> answer = std::vector<PullRequest>{};
    std::vector<ListCall> calls;

    Result<std::vector<PullRequest>> list_pull_requests(std::string_view org, std::string_view project, PrListFilter filter) override
    {
        // The names are copied out of the views because the log is read after the call, when the
        // viewed text may be gone.
        calls.push_back({"list", std::string(org), std::string(project), filter});
        return answer;
    }
    Result<std::vector<PullRequest>> refresh_pull_requests(std::string_view org, std::string_view project, PrListFilter filter) override
    {
        calls.push_back({"refresh", std::string(org), std::string(project), filter});
        return answer;
    }

    Result<std::vector<PullRequest>> list_repository_pull_requests(std::string_view, std::string_view, std::string_view, PrListFilter) override { return not_here(); }
};

// Fields not set here keep their defaults; a test that needs another one, such as the draft flag,
// sets it on the result.
PullRequest pull_request(std::uint32_t id, PrStatus status, std::vector<PrReviewer> reviewers)
{
    PullRequest pr;
    pr.id = id;
    pr.status = status;
    pr.reviewers = std::move(reviewers);
    pr.repo_id = "repo-1";
    return pr;
}

PrReviewer reviewer(std::string id, ReviewerVote vote) { return {std::move(id), "", vote, false}; }

class PrListCommandsTest : public ::testing::Test {
protected:
    // The member initialisers below have already run when this body starts, so the three fakes
    // exist before the service takes them. The account id "me" is the one that reviewer ids are
    // matched against.
    PrListCommandsTest()
    {
        accounts->account = std::optional<Account>(Account{"me", "Kim", AuthMethod::pat, {}, false});
        state.account = accounts;
        state.pr = new_pr_service(prs, accounts, clock);
    }

    // A name without a built body is recorded as a test failure and also answered with a refusal,
    // so the caller still gets an outcome to inspect.
    CommandOutcome run(std::string_view name, nlohmann::json args)
    {
        if (CommandRow const* row = find_command_row(name); row != nullptr && row->body != nullptr) {
            CommandCall const call{CommandArgs(std::string(name), std::move(args)), "main", context};
            return row->body(call);
        }
        ADD_FAILURE() << "no built command " << name;
        return std::unexpected(CommandFailure::refusal("missing"));
    }

    // A success, or a failure that carries no CommandError, gives a fixed text. A comparison with
    // an expected code then fails readably instead of following a null pointer.
    static std::string code_of(CommandOutcome const& outcome)
    {
        if (outcome || outcome.error().error() == nullptr)
            return "(no CommandError)";
        return outcome.error().error()->code;
    }
    static std::string message_of(CommandOutcome const& outcome)
    {
        return outcome || outcome.error().error() == nullptr ? "" : outcome.error().error()->message;
    }

    std::shared_ptr<testing::FakeAccounts> accounts = std::make_shared<testing::FakeAccounts>();
    std::shared_ptr<FakePrs> prs = std::make_shared<FakePrs>();
    std::shared_ptr<ManualWallClock> clock = std::make_shared<ManualWallClock>();
    AppState state;
    // Holds the address of the state, not a copy, so the services that the constructor body
    // assigns later are seen by each run.
    CommandContext context{&state, nullptr, nullptr};
};

TEST_F(PrListCommandsTest, ListsMapEachPullRequestWithTheUsersVote)
{
    // Both pull requests have the same reviewer without a vote; only the status differs, so the
    // completed one shows that a closed pull request awaits nobody.
    prs->answer = std::vector<PullRequest>{pull_request(1, PrStatus::active, {reviewer("me", ReviewerVote::no_vote)}),
                                           pull_request(2, PrStatus::completed, {reviewer("me", ReviewerVote::no_vote)})};
    for (std::string_view const name : {"list_pull_requests", "refresh_pull_requests"}) {
        SCOPED_TRACE(name);
        auto const outcome = run(name, {{"org", " acme"}, {"project", "Web"}, {"filter", "created_by_me"}});
        ASSERT_TRUE(outcome);
        auto const items = nlohmann::json::parse(*outcome);
        ASSERT_EQ(items.size(), 2U);
        EXPECT_EQ(items[0]["id"], 1);
        EXPECT_EQ(items[0]["awaitingMyVote"], true);
        EXPECT_EQ(items[1]["awaitingMyVote"], false);
    }
    // Values pass on untrimmed; each command reaches its own operation.
    EXPECT_EQ(prs->calls, (std::vector<ListCall>{{"list", " acme", "Web", PrListFilter::created},
                                                 {"refresh", " acme", "Web", PrListFilter::created}}));
}

TEST_F(PrListCommandsTest, ArgumentChecksComeFirstInTheirOrder)
{
    struct Case {
        char const* name;
        nlohmann::json args;
        std::string code;
        std::string message;
    };
    // The ideographic space U+3000 and a tab count as blank too. With both names blank the message
    // names org, so org is checked before project.
    std::vector<Case> const cases = {
        {"blank org", {{"org", "   "}, {"project", "Web"}, {"filter", "all_active"}}, "MAPPING_FAILED",
         "응답 해석 실패: org 값이 비어 있습니다"},
        {"both blank names org", {{"org", "\u3000"}, {"project", " "}, {"filter", "all_active"}}, "MAPPING_FAILED",
         "응답 해석 실패: org 값이 비어 있습니다"},
        {"blank project", {{"org", "acme"}, {"project", "\t"}, {"filter", "assigned_to_me"}}, "MAPPING_FAILED",
         "응답 해석 실패: project 값이 비어 있습니다"},
    };
    for (std::string_view const command : {"list_pull_requests", "refresh_pull_requests"}) {
        for (auto const& row : cases) {
            SCOPED_TRACE(std::string(command) + ": " + row.name);
            auto const outcome = run(command, row.args);
            EXPECT_EQ(code_of(outcome), row.code);
            EXPECT_EQ(message_of(outcome), row.message);
        }
    }
    // After six failing runs neither the list nor the account has been asked, so the checks come
    // before both.
    EXPECT_TRUE(prs->calls.empty());
    EXPECT_EQ(accounts->get_account_calls, 0);

    // Filter words are matched with their case; another spelling is a refusal, not a mapping
    // error.
    auto const capitals = run("list_pull_requests", {{"org", "acme"}, {"project", "Web"}, {"filter", "ALL_ACTIVE"}});
    ASSERT_FALSE(capitals);
    EXPECT_TRUE(capitals.error().is_refusal());
}

TEST_F(PrListCommandsTest, TheAccountIsAskedAfterTheList)
{
    // An empty optional is a successful answer that says nobody is signed in. The one recorded
    // call shows that the list was fetched before the account turned the command down.
    accounts->account = std::optional<Account>();
    auto const signed_out = run("list_pull_requests", {{"org", "acme"}, {"project", "Web"}, {"filter", "all_active"}});
    EXPECT_EQ(code_of(signed_out), "ADO_UNAUTHORIZED");
    EXPECT_EQ(prs->calls.size(), 1U);

    prs->answer = std::unexpected(AppError(AppErrorKind::network_offline));
    // Reset because the run above may have counted; the zero below then belongs to the offline run
    // alone, which ends at the failed list.
    accounts->get_account_calls = 0;
    auto const offline = run("refresh_pull_requests", {{"org", "acme"}, {"project", "Web"}, {"filter", "all_active"}});
    EXPECT_EQ(code_of(offline), "NETWORK_OFFLINE");
    EXPECT_EQ(accounts->get_account_calls, 0);
}

TEST_F(PrListCommandsTest, TheSidebarCountsActivePullRequestsAndThoseAwaitingTheUser)
{
    // Of the four, 1, 2 and 3 are active, giving a total of 3. Awaiting are 1, whose second "me"
    // entry has no vote although the first approved, and 3, as a draft still counts. In 2 the id
    // "ME" differs in case and does not match.
    PullRequest draft = pull_request(3, PrStatus::active, {reviewer("me", ReviewerVote::no_vote)});
    draft.is_draft = true;
    prs->answer = std::vector<PullRequest>{
        pull_request(1, PrStatus::active, {reviewer("me", ReviewerVote::approved), reviewer("me", ReviewerVote::no_vote)}),
        pull_request(2, PrStatus::active, {reviewer("ME", ReviewerVote::no_vote)}),
        draft,
        pull_request(4, PrStatus::abandoned, {reviewer("me", ReviewerVote::no_vote)}),
    };
    // These milliseconds are 22:13:20.120 UTC on 14 November 2023, the time expected in updatedAt.
    clock->set_epoch_millis(1'700'000'000'120);
    auto const outcome = run("get_pr_sidebar_summary", {{"org", "acme"}, {"project", "Web"}});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, R"({"totalActive":3,"awaitingMyVote":2,"updatedAt":"2023-11-14T22:13:20.120+00:00"})");
    EXPECT_EQ(prs->calls, (std::vector<ListCall>{{"list", "acme", "Web", PrListFilter::all}}));

    prs->answer = std::vector<PullRequest>{};
    // Moving the clock shows that the summary is computed again: the time is one second later and
    // the counts fall to zero.
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(*run("get_pr_sidebar_summary", {{"org", "acme"}, {"project", "Web"}}),
              R"({"totalActive":0,"awaitingMyVote":0,"updatedAt":"2023-11-14T22:13:21.120+00:00"})");
}

TEST_F(PrListCommandsTest, TheSidebarAsksTheAccountBeforeAnyCheck)
{
    accounts->account = std::optional<Account>();
    EXPECT_EQ(code_of(run("get_pr_sidebar_summary", {{"org", " "}, {"project", "Web"}})), "ADO_UNAUTHORIZED");

    // An account whose id is blank gets past the signed-in test. With a blank project as well,
    // project is named; only with a good project does the message reach my_id.
    accounts->account = std::optional<Account>(Account{" ", "Kim", AuthMethod::pat, {}, false});
    EXPECT_EQ(message_of(run("get_pr_sidebar_summary", {{"org", "acme"}, {"project", " "}})),
              "응답 해석 실패: project 값이 비어 있습니다");
    EXPECT_EQ(message_of(run("get_pr_sidebar_summary", {{"org", "acme"}, {"project", "Web"}})),
              "응답 해석 실패: my_id 값이 비어 있습니다");
    EXPECT_TRUE(prs->calls.empty());

    // A failing account lookup keeps its own code and is not turned into the signed-out one.
    accounts->account = std::unexpected(AppError(AppErrorKind::auth_token_expired));
    EXPECT_EQ(code_of(run("get_pr_sidebar_summary", {{"org", "acme"}, {"project", "Web"}})), "AUTH_TOKEN_EXPIRED");
}

} // namespace
} // namespace brinkel
