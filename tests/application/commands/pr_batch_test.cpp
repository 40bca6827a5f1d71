// Batch approval over the real repositories: what each request sends, when it refuses,
// and what becomes of each item, including requests that overlap.

#include <cctype>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "application/commands/pr_batch_commands.hpp"
#include "application/usecase/pr_batch_service.hpp"
#include "tests/application/commands/pr_review_rig.hpp"
#include "tests/support/doubles/manual_monotonic_clock.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"

namespace brinkel::testing {
namespace {

using ado::testing::pr_entry;
using ado::testing::profile;
using namespace std::chrono_literals;

// Holds the next request in flight until released: what a second caller meets meanwhile.
class Latch {
public:
    explicit Latch(HookedTransport& transport)
    {
        transport.before_send = [this](http::HttpRequest const&) {
            entered_.set_value();
            release_.get_future().wait();
        };
    }
    void wait_entered() { entered_.get_future().wait(); }
    void release() { release_.set_value(); }

private:
    std::promise<void> entered_;
    std::promise<void> release_;
};

struct BatchRig : ReviewRig {
    BatchRig()
    {
        state.pr_batch = std::make_shared<BatchApprovalService>(repository, monotonic, wall);
    }

    nlohmann::json prepare_args(std::vector<std::uint32_t> const& ids) const
    {
        nlohmann::json targets = nlohmann::json::array();
        for (auto id : ids)
            targets.push_back({{"repoId", "repo-1"}, {"prId", id}});
        return {{"accountId", "me"}, {"org", "acme"}, {"project", "Web"}, {"targets", targets}};
    }
    // Scripts the profile and one unchanged, unvoted pull request per id, then prepares.
    nlohmann::json prepare(std::vector<std::uint32_t> const& ids)
    {
        answer(profile("me"));
        for (auto id : ids)
            answer(pr_entry(id));
        auto outcome = run("prepare_pr_batch_approval", prepare_args(ids));
        EXPECT_TRUE(outcome) << outcome_message(outcome);
        return outcome ? nlohmann::json::parse(*outcome) : nlohmann::json();
    }
    static nlohmann::json item_args(std::string const& session, std::uint32_t pr_id)
    {
        return {{"sessionId", session}, {"repoId", "repo-1"}, {"prId", pr_id}};
    }
    nlohmann::json item(std::string_view command, std::string const& session, std::uint32_t pr_id)
    {
        auto outcome = run(command, item_args(session, pr_id));
        EXPECT_TRUE(outcome) << outcome_message(outcome);
        return outcome ? nlohmann::json::parse(*outcome) : nlohmann::json();
    }
    // The fresh read and the vote's answer of one approval.
    void script_approval(std::uint32_t pr_id)
    {
        answer(pr_entry(pr_id));
        answer({{"id", "me"}, {"vote", 10}});
    }
    std::size_t puts() const
    {
        std::size_t count = 0;
        for (auto const& request : requests())
            count += request.method == http::HttpMethod::put ? 1 : 0;
        return count;
    }

    std::shared_ptr<ManualMonotonicClock> monotonic = std::make_shared<ManualMonotonicClock>();
    std::shared_ptr<ManualWallClock> wall = std::make_shared<ManualWallClock>();
};

std::string const busy_request = "현재 요청이 끝날 때까지 기다려 주세요.";
std::string const ended = "배치가 종료되었거나 만료되었습니다. 다시 선택하세요.";
std::string const unknown_session = "배치가 만료되었습니다. 다시 선택하세요.";

TEST(PrBatch, PreparationClassifiesEachTargetAndOpensAVersionFourSession)
{
    BatchRig rig;
    rig.wall->set_epoch_millis(1'700'000'000'250);
    rig.answer(profile("me"));
    rig.answer(pr_entry(1));
    auto draft = pr_entry(2);
    draft["isDraft"] = true;
    rig.answer(draft);
    auto approved = pr_entry(3);
    approved["reviewers"] = {{{"id", "ME"}, {"vote", 10}}};
    rig.answer(approved);
    auto closed = approved;
    closed["pullRequestId"] = 4;
    closed["status"] = "completed";
    rig.answer(closed);
    auto waiting = pr_entry(5);
    waiting["reviewers"] = {{{"id", "me"}, {"vote", -5}}};
    rig.answer(waiting);
    auto const outcome = rig.run("prepare_pr_batch_approval", rig.prepare_args({1, 2, 3, 4, 5}));
    ASSERT_TRUE(outcome) << outcome_message(outcome);
    auto const session = nlohmann::json::parse(*outcome);

    std::string const id = session["sessionId"];
    ASSERT_EQ(id.size(), 36U);
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
    EXPECT_EQ(session["expiresAt"], "2023-11-14T22:23:20.250+00:00");
    EXPECT_EQ(session["reviewerName"], "Kim");
    struct Row {
        std::string status;
        std::string message;
        int vote;
    };
    std::vector<Row> const expected{{"queued", "", 0},
                                    {"skipped", "초안 PR입니다", 0},
                                    {"alreadyApproved", "이미 승인했습니다", 10},
                                    {"alreadyApproved", "종료된 PR입니다", 10},
                                    {"queued", "", -5}};
    ASSERT_EQ(session["items"].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(session["items"][i]["status"], expected[i].status);
        EXPECT_EQ(session["items"][i]["message"], expected[i].message);
        EXPECT_EQ(session["items"][i]["currentVote"], expected[i].vote);
    }
    EXPECT_EQ(session["items"][0]["title"], "PR 1");
    EXPECT_EQ(session["items"][0]["sourceBranch"], "feature");
}

TEST(PrBatch, ABadSelectionIsRefusedBeforeAnythingIsSent)
{
    BatchRig rig;
    auto const with = [&](nlohmann::json targets, std::string org = "acme") {
        return nlohmann::json{{"accountId", "me"}, {"org", org}, {"project", "Web"}, {"targets", targets}};
    };
    std::vector<std::uint32_t> twenty_one(21);
    for (std::uint32_t i = 0; i < 21; ++i)
        twenty_one[i] = i + 1;
    std::vector<nlohmann::json> const cases{
        with(nlohmann::json::array()),
        rig.prepare_args(twenty_one),
        with({{{"repoId", "repo-1"}, {"prId", 0}}}),
        with({{{"repoId", " \u3000"}, {"prId", 1}}}),
        with({{{"repoId", "repo-1"}, {"prId", 1}}}, " "),
        with({{{"repoId", "Ärepo"}, {"prId", 1}}, {{"repoId", "äREPO"}, {"prId", 1}}}),
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto const outcome = rig.run("prepare_pr_batch_approval", cases[i]);
        EXPECT_EQ(outcome_code(outcome), "PR_BATCH_INVALID");
        EXPECT_EQ(outcome_message(outcome), "현재 워크스페이스에서 중복 없이 1~20개 PR을 선택하세요.");
    }
    EXPECT_TRUE(rig.requests().empty());
    // Another account than the signed-in one.
    auto args = rig.prepare_args({1});
    args["accountId"] = "someone-else";
    EXPECT_EQ(outcome_code(rig.run("prepare_pr_batch_approval", args)), "ADO_UNAUTHORIZED");
}

TEST(PrBatch, TwoNetworkFailuresInARowStopThePreparation)
{
    BatchRig rig;
    rig.answer(profile("me"));
    rig.answer(pr_entry(1));
    rig.scripted->push(std::unexpected(AppError(AppErrorKind::network_offline)));
    rig.answer(pr_entry(3));
    rig.scripted->push(std::unexpected(AppError(AppErrorKind::network_offline)));
    rig.scripted->push(std::unexpected(AppError(AppErrorKind::network_offline)));
    auto const outcome = rig.run("prepare_pr_batch_approval", rig.prepare_args({1, 2, 3, 4, 5, 6, 7}));
    ASSERT_TRUE(outcome) << outcome_message(outcome);
    auto const items = nlohmann::json::parse(*outcome)["items"];
    std::vector<std::string> statuses;
    for (auto const& item : items)
        statuses.push_back(item["status"]);
    // A failure, a success and a failure do not stop it; the second failure in a row does.
    EXPECT_EQ(statuses, (std::vector<std::string>{"notSent", "failed", "notSent", "failed", "failed", "notSent",
                                                  "notSent"}));
    EXPECT_EQ(items[0]["message"], "준비 조회가 중지되었습니다. 오류 해결 후 다시 선택하세요.");
    EXPECT_EQ(items[1]["reasonCode"], "NETWORK_OFFLINE");
    EXPECT_EQ(items[1]["networkFailure"], true);
    EXPECT_EQ(items[5]["message"], "준비 조회가 중지되었습니다.");
    EXPECT_EQ(items[6]["title"], "PR #7");
    EXPECT_EQ(rig.requests().size(), 6U); // the profile and five reads; nothing for 6 and 7
}

TEST(PrBatch, ASecondApprovalOfTheSessionWhileOneIsInFlightAnswersBusy)
{
    BatchRig rig;
    std::string const session = rig.prepare({1, 2})["sessionId"];
    rig.script_approval(1);
    Latch latch(*rig.transport);
    auto first = std::async(std::launch::async, [&] { return rig.run("approve_pr_batch_item", BatchRig::item_args(session, 1)); });
    latch.wait_entered();

    auto const second = rig.run("approve_pr_batch_item", BatchRig::item_args(session, 2));
    EXPECT_EQ(outcome_code(second), "PR_BATCH_BUSY");
    EXPECT_EQ(outcome_message(second), busy_request);
    EXPECT_EQ(outcome_message(rig.run("inspect_pr_batch_item", BatchRig::item_args(session, 2))), busy_request);
    // Nor may a new preparation take the session from under the request.
    EXPECT_EQ(outcome_message(rig.run("prepare_pr_batch_approval", rig.prepare_args({3}))),
              "이전 요청 결과를 기다리고 있습니다.");

    latch.release();
    auto const answered = first.get();
    ASSERT_TRUE(answered) << outcome_message(answered);
    auto const item = nlohmann::json::parse(*answered);
    EXPECT_EQ(item["status"], "approved");
    EXPECT_EQ(item["message"], "승인되었습니다.");
    EXPECT_EQ(item["currentVote"], 10);
    EXPECT_EQ(rig.body_of(rig.requests().size() - 1), (nlohmann::json{{"id", "me"}, {"vote", 10}}));
    // The one that was refused is still queued and goes through now.
    rig.script_approval(2);
    EXPECT_EQ(rig.item("approve_pr_batch_item", session, 2)["status"], "approved");
    EXPECT_EQ(rig.puts(), 2U);
}

TEST(PrBatch, ASessionClosedAndReplacedWhileARequestIsInFlight)
{
    BatchRig rig;
    std::string const old_session = rig.prepare({1})["sessionId"];
    rig.answer(pr_entry(1));
    Latch latch(*rig.transport);
    auto in_flight
        = std::async(std::launch::async, [&] { return rig.run("approve_pr_batch_item", BatchRig::item_args(old_session, 1)); });
    latch.wait_entered();
    ASSERT_TRUE(rig.run("close_pr_batch_approval", {{"sessionId", old_session}}));
    latch.release();
    auto const answered = in_flight.get();
    ASSERT_TRUE(answered) << outcome_message(answered);
    auto const item = nlohmann::json::parse(*answered);
    // The close arrived before the vote was to be sent: nothing was sent.
    EXPECT_EQ(item["status"], "notSent");
    EXPECT_EQ(item["message"], "다음 요청이 중지되었습니다.");
    EXPECT_EQ(rig.puts(), 0U);

    std::string const new_session = rig.prepare({1})["sessionId"];
    EXPECT_NE(new_session, old_session);
    EXPECT_EQ(outcome_message(rig.run("approve_pr_batch_item", BatchRig::item_args(old_session, 1))), unknown_session);
    EXPECT_EQ(outcome_message(rig.run("inspect_pr_batch_item", BatchRig::item_args(old_session, 1))), unknown_session);
    rig.script_approval(1);
    EXPECT_EQ(rig.item("approve_pr_batch_item", new_session, 1)["status"], "approved");
}

TEST(PrBatch, ASessionLivesFiveHundredAndNinetyNineWholeSeconds)
{
    BatchRig rig;
    std::string const session = rig.prepare({1, 2})["sessionId"];
    rig.monotonic->advance(599s + 999ms);
    // Still live: a new preparation is refused (after checking the old reviewer only).
    EXPECT_EQ(outcome_message(rig.run("prepare_pr_batch_approval", rig.prepare_args({1}))),
              "이전 일괄 승인 결과를 닫아 주세요.");
    rig.script_approval(1);
    EXPECT_EQ(rig.item("approve_pr_batch_item", session, 1)["status"], "approved");

    rig.monotonic->advance(1ms);
    auto const late = rig.run("approve_pr_batch_item", BatchRig::item_args(session, 2));
    EXPECT_EQ(outcome_code(late), "PR_BATCH_EXPIRED");
    EXPECT_EQ(outcome_message(late), ended);
    // Inspection still reads it.
    rig.answer(pr_entry(2));
    EXPECT_EQ(rig.item("inspect_pr_batch_item", session, 2)["status"], "failed");
    EXPECT_NE(rig.prepare({1})["sessionId"], session);
}

TEST(PrBatch, AClosedSessionRefusesApprovalsButNotInspectionsOrANewBatch)
{
    BatchRig rig;
    std::string const session = rig.prepare({1})["sessionId"];
    ASSERT_TRUE(rig.run("close_pr_batch_approval", {{"sessionId", ""}}));
    ASSERT_TRUE(rig.run("close_pr_batch_approval", {{"sessionId", "unknown"}}));
    std::string upper = session;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(outcome_message(rig.run("approve_pr_batch_item", BatchRig::item_args(upper, 1))), unknown_session);
    EXPECT_EQ(outcome_message(rig.run("prepare_pr_batch_approval", rig.prepare_args({1}))),
              "이전 일괄 승인 결과를 닫아 주세요.");

    auto const closed = rig.run("close_pr_batch_approval", {{"sessionId", session}});
    ASSERT_TRUE(closed);
    EXPECT_EQ(*closed, "null");
    EXPECT_EQ(outcome_message(rig.run("approve_pr_batch_item", BatchRig::item_args(session, 1))), ended);
    EXPECT_EQ(outcome_message(rig.run("approve_pr_batch_item", BatchRig::item_args(session, 9))), ended);
    rig.answer(pr_entry(1));
    EXPECT_EQ(rig.item("inspect_pr_batch_item", session, 1)["status"], "failed");
    auto const missing = rig.run("inspect_pr_batch_item", BatchRig::item_args(session, 9));
    EXPECT_EQ(outcome_code(missing), "PR_BATCH_INVALID");
    EXPECT_EQ(outcome_message(missing), "준비된 승인 대상이 아닙니다.");
    rig.prepare({1});
}

TEST(PrBatch, AChangedSourceCommitSkipsTheItemWithoutAVote)
{
    BatchRig rig;
    std::string const session = rig.prepare({1})["sessionId"];
    auto moved = pr_entry(1);
    moved["lastMergeSourceCommit"]["commitId"] = std::string(40, 'c');
    rig.answer(moved);
    auto const item = rig.item("approve_pr_batch_item", session, 1);
    EXPECT_EQ(item["status"], "skipped");
    EXPECT_EQ(item["message"], "PR 상태 또는 소스가 변경되었습니다. 상세에서 다시 검토하세요.");
    EXPECT_EQ(item["retryable"], false);
    EXPECT_EQ(rig.puts(), 0U);
    // Settled: a second approval answers it unchanged and reads nothing.
    auto const requests = rig.requests().size();
    EXPECT_EQ(rig.item("approve_pr_batch_item", session, 1), item);
    EXPECT_EQ(rig.item("inspect_pr_batch_item", session, 1), item);
    EXPECT_EQ(rig.requests().size(), requests);
}

TEST(PrBatch, AnUncertainVoteNeedsVerificationAndInspectionSettlesIt)
{
    BatchRig rig;
    std::string const session = rig.prepare({1, 2})["sessionId"];
    rig.answer(pr_entry(1));
    rig.answer_status(500);
    auto const uncertain = rig.item("approve_pr_batch_item", session, 1);
    EXPECT_EQ(uncertain["status"], "needsVerification");
    EXPECT_EQ(uncertain["message"], "승인 결과를 확인할 수 없습니다. 원격 결과를 먼저 확인하세요.");
    EXPECT_EQ(uncertain["reasonCode"], "ADO_SERVER_ERROR");
    EXPECT_EQ(uncertain["networkFailure"], true);
    EXPECT_EQ(uncertain["retryable"], false);
    EXPECT_EQ(rig.puts(), 1U);
    // Approving it again sends nothing.
    EXPECT_EQ(rig.item("approve_pr_batch_item", session, 1), uncertain);
    EXPECT_EQ(rig.puts(), 1U);

    // Offline, it stays to be verified.
    rig.scripted->push(std::unexpected(AppError(AppErrorKind::network_offline)));
    auto const still = rig.item("inspect_pr_batch_item", session, 1);
    EXPECT_EQ(still["status"], "needsVerification");
    EXPECT_EQ(still["reasonCode"], "NETWORK_OFFLINE");
    EXPECT_EQ(still["retryable"], false);

    auto recorded = pr_entry(1);
    recorded["reviewers"] = {{{"id", "Me"}, {"vote", 10}}};
    rig.answer(recorded);
    auto const verified = rig.item("inspect_pr_batch_item", session, 1);
    EXPECT_EQ(verified["status"], "alreadyApproved");
    EXPECT_EQ(verified["message"], "현재 원격 승인이 확인되었습니다.");
    EXPECT_EQ(verified["currentVote"], 10);
    EXPECT_EQ(verified["networkFailure"], false);
    EXPECT_EQ(verified["reasonCode"], "NETWORK_OFFLINE"); // left by the earlier failure
    EXPECT_EQ(rig.puts(), 1U);
}

TEST(PrBatch, AnInspectionThatFindsNoApprovalLetsTheItemBeApprovedAgain)
{
    BatchRig rig;
    std::string const session = rig.prepare({1})["sessionId"];
    rig.answer(pr_entry(1));
    auto const inspected = rig.item("inspect_pr_batch_item", session, 1);
    EXPECT_EQ(inspected["status"], "failed");
    EXPECT_EQ(inspected["message"], "원격 승인이 없습니다. 다시 확인 후 재시도할 수 있습니다.");
    EXPECT_EQ(inspected["retryable"], true);
    EXPECT_EQ(rig.puts(), 0U);
    rig.script_approval(1);
    EXPECT_EQ(rig.item("approve_pr_batch_item", session, 1)["status"], "approved");
    EXPECT_EQ(rig.puts(), 1U);
    // A failure of the vote itself is final for the session.
    ASSERT_TRUE(rig.run("close_pr_batch_approval", {{"sessionId", session}}));
    std::string const next = rig.prepare({2})["sessionId"];
    rig.answer(pr_entry(2));
    rig.answer_status(403);
    auto const refused = rig.item("approve_pr_batch_item", next, 2);
    EXPECT_EQ(refused["status"], "failed");
    EXPECT_EQ(refused["reasonCode"], "ADO_FORBIDDEN");
    EXPECT_EQ(rig.item("approve_pr_batch_item", next, 2), refused);
    EXPECT_EQ(rig.puts(), 2U);
}

} // namespace
} // namespace brinkel::testing
