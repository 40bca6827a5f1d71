// The review commands end to end over the scripted transport: what they send, what they
// answer, what they leave in the cache.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/commands/pr_review_rig.hpp"

namespace brinkel::testing {
namespace {

using ado::testing::pr_entry;
using ado::testing::profile;
using namespace std::chrono_literals;

// The valid base for most tests here; args_with patches a copy and leaves this one alone.
nlohmann::json const pr7 = {{"org", "acme"}, {"repoId", "repo-1"}, {"prId", 7}};

nlohmann::json args_with(nlohmann::json more)
{
    nlohmann::json merged = pr7;
    merged.merge_patch(more);
    return merged;
}

// A failed command is reported together with its message and gives a null value, so an empty
// outcome is not dereferenced.
nlohmann::json parsed(CommandOutcome const& outcome)
{
    EXPECT_TRUE(outcome) << outcome_message(outcome);
    return outcome ? nlohmann::json::parse(*outcome) : nlohmann::json();
}

// The answers are alike, so the request count is what tells a stored detail from a fetched one: 1
// after two plain reads, 3 after two fresh ones, 4 after the plain read that follows.
TEST(PrReviewFlows, TheDetailComesThroughTheCacheAndTheFreshDetailPastIt)
{
    ReviewRig rig;
    nlohmann::json entry = pr_entry(7);
    // myVote finds the user ignoring case; awaitingMyVote only byte for byte.
    entry["reviewers"] = {{{"id", "ME"}, {"displayName", "Me"}, {"vote", 10}}, {{"id", "me"}, {"vote", 0}}};
    // One answer for each read that must reach the service: the first plain one, both fresh ones,
    // and the plain one after the stored detail was dropped.
    for (int i = 0; i < 4; ++i)
        rig.answer(entry);

    auto const detail = parsed(rig.run("get_pull_request", pr7));
    EXPECT_EQ(detail["id"], 7);
    // The vote 10 comes from the entry "ME", found first when case is ignored. The flag below is
    // true because of the entry "me", whose vote is 0.
    EXPECT_EQ(detail["myVote"], 10);
    EXPECT_EQ(detail["awaitingMyVote"], true);
    EXPECT_EQ(detail["sourceCommitId"], std::string(40, 'a'));
    EXPECT_EQ(parsed(rig.run("get_pull_request", pr7)), detail);
    EXPECT_EQ(rig.requests().size(), 1U);

    EXPECT_EQ(parsed(rig.run("get_pull_request_fresh", pr7)), detail);
    EXPECT_EQ(parsed(rig.run("get_pull_request_fresh", pr7)), detail);
    EXPECT_EQ(rig.requests().size(), 3U);
    // The fresh read dropped the stored detail and stored nothing.
    EXPECT_FALSE(rig.detail_cached("acme", "repo-1", 7));
    ASSERT_TRUE(rig.run("get_pull_request", pr7));
    EXPECT_EQ(rig.requests().size(), 4U);

    // Signed out: the stored detail is read, and the account refuses it.
    rig.accounts->account = std::optional<Account>();
    // The previous read stored the detail again, so the request count stays at 4 although the
    // command fails.
    EXPECT_EQ(outcome_code(rig.run("get_pull_request", pr7)), "ADO_UNAUTHORIZED");
    EXPECT_EQ(rig.requests().size(), 4U);
    // A failed read answers before the account is asked.
    rig.answer_status(404);
    // Earlier runs asked for the account, so the counter starts again for this one.
    rig.accounts->get_account_calls = 0;
    EXPECT_EQ(outcome_code(rig.run("get_pull_request_fresh", pr7)), "ADO_NOT_FOUND");
    EXPECT_EQ(rig.accounts->get_account_calls, 0);
}

// The second run must give the same text with no answer left in the script, which works only if
// the file list was kept.
TEST(PrReviewFlows, FilesAreTheLatestIterationsAndAreKept)
{
    ReviewRig rig;
    // The ids come out of order on purpose: iteration 3 is the greatest but not the last, and it
    // is the one whose changes are requested.
    rig.answer({{"value", {{{"id", 1}}, {{"id", 3}}, {{"id", 2}}}}});
    rig.answer({{"changeEntries", {
        {{"changeType", "add"}, {"item", {{"path", "/src/new.ts"}}}},
        {{"changeType", "edit"}, {"item", {{"path", "/src"}, {"isFolder", true}}}},
        {{"changeType", "delete"}, {"item", {{"path", "/docs/old.md"}}}},
    }}});
    // Of three changes two remain: the folder entry is left out. The paths lose their leading
    // slash, the service's order is kept, and the line counts are 0 since this listing compares no
    // texts.
    std::string const expected = R"({"iterationId":3,"files":[)"
                                 R"({"path":"src/new.ts","changeType":"add","addedLines":0,"deletedLines":0},)"
                                 R"({"path":"docs/old.md","changeType":"delete","addedLines":0,"deletedLines":0}]})";
    EXPECT_EQ(rig.run("get_pull_request_files", pr7), expected);
    EXPECT_EQ(rig.run("get_pull_request_files", pr7), expected);
    EXPECT_EQ(rig.urls().back(), org_api("acme/_apis/git/repositories/repo-1/pullRequests/7/iterations/3/changes"));
    EXPECT_EQ(rig.requests().size(), 2U);
}

// A diff takes three answers in a fixed order: the pull request, which supplies both commit ids,
// then the old text, then the new one.
TEST(PrReviewFlows, TheDiffComparesTheTargetWithTheSourceAndEchoesThePath)
{
    ReviewRig rig;
    rig.answer(pr_entry(7));
    rig.answer({{"content", "one\ntwo\nthree\n"}});
    rig.answer({{"content", "one\n2\nthree\n"}});
    // The blanks around the path must come back unchanged, so the caller can match the answer with
    // what it asked for.
    auto const diff = parsed(rig.run("get_pull_request_diff", args_with({{"path", " src/app.ts "}})));
    EXPECT_EQ(diff["path"], " src/app.ts ");
    ASSERT_EQ(diff["hunks"].size(), 1U);
    std::vector<std::string> kinds;
    for (auto const& line : diff["hunks"][0]["lines"])
        kinds.push_back(line["kind"].get<std::string>() + ":" + line["content"].get<std::string>());
    // A changed line appears as a deletion followed by an addition, with the unchanged neighbours
    // around it as context.
    EXPECT_EQ(kinds, (std::vector<std::string>{"context:one", "deleted:two", "added:2", "context:three"}));
    // Old text at the target commit, new text at the source commit.
    ASSERT_EQ(rig.urls().size(), 3U);
    // The request at index 0 read the pull request; its entry has forty b's as the target commit
    // and forty a's as the source commit. Swapping the two would turn additions into deletions.
    EXPECT_NE(rig.urls()[1].find("version=" + std::string(40, 'b')), std::string::npos);
    EXPECT_NE(rig.urls()[2].find("version=" + std::string(40, 'a')), std::string::npos);

    rig.answer(pr_entry(7));
    rig.answer({{"content", "same\n"}});
    rig.answer({{"content", "same\n"}});
    // Equal texts are a success with an empty list of hunks, not an error.
    EXPECT_EQ(rig.run("get_pull_request_diff", args_with({{"path", "same.txt"}})), R"({"path":"same.txt","hunks":[]})");
}

TEST(PrReviewFlows, ThreadsAreStampedWhenTheyArrive)
{
    ReviewRig rig;
    // The rig's clock starts at a whole second, so these 120 milliseconds are what shows as .120
    // in fetchedAt.
    rig.cache.clock->advance(120ms);
    // The thread's only comment has parent 0, and its id 1 is reported as the root comment.
    rig.answer({{"value", {{{"id", 4}, {"status", "active"}, {"comments", {
        {{"id", 1}, {"parentCommentId", 0}, {"content", "Why?"}, {"commentType", "text"},
         {"author", {{"id", "u-2"}, {"displayName", "Jun"}}}},
    }}}}}});
    auto const listing = parsed(rig.run("list_pr_threads", pr7));
    EXPECT_EQ(listing["fetchedAt"], "2023-11-14T22:13:20.120+00:00");
    ASSERT_EQ(listing["threads"].size(), 1U);
    EXPECT_EQ(listing["threads"][0]["id"], 4);
    EXPECT_EQ(listing["threads"][0]["rootCommentId"], 1);
    EXPECT_EQ(listing["threads"][0]["comments"][0]["author"]["displayName"], "Jun");

    // The clock has not moved, so the time is the same; the empty list shows that the second run
    // took a new answer and did not repeat the first listing.
    rig.answer({{"value", nlohmann::json::array()}});
    EXPECT_EQ(rig.run("list_pr_threads", pr7), R"({"threads":[],"fetchedAt":"2023-11-14T22:13:20.120+00:00"})");
    rig.answer_status(404);
    EXPECT_EQ(outcome_code(rig.run("list_pr_threads", pr7)), "ADO_NOT_FOUND");
}

// Requests by index: 0 the detail, 1 the comment that fails, 2 the one that succeeds, 3 the reply,
// 4 the refused reply. The calls to body_of and the counts rely on this order.
TEST(PrReviewFlows, CommentsArePostedOnceTrimmedAndDropTheCachedDetail)
{
    ReviewRig rig;
    rig.answer(pr_entry(7));
    ASSERT_TRUE(rig.run("get_pull_request", pr7));

    // With the two blanks and the line break around it the text sent in has 4,003 characters. It
    // passes because the limit of 4,000 applies to the trimmed text.
    std::string const longest(4000, 'x');
    rig.answer_status(503);
    EXPECT_EQ(outcome_code(rig.run("comment_pull_request", args_with({{"content", "  " + longest + "\n"}}))),
              "ADO_SERVER_ERROR");
    EXPECT_EQ(rig.requests().size(), 2U); // not retried
    // The service answered with an error, so the write is taken as not done and the stored detail
    // stays valid.
    EXPECT_TRUE(rig.detail_cached("acme", "repo-1", 7));

    rig.answer_status(200);
    EXPECT_EQ(rig.run("comment_pull_request", args_with({{"content", "  " + longest + "\n"}})), "null");
    EXPECT_EQ(rig.body_of(2)["comments"][0]["content"], longest);
    EXPECT_FALSE(rig.detail_cached("acme", "repo-1", 7));

    // 4,000 syllables are 12,000 bytes, so passing here shows that the limit counts characters and
    // not bytes.
    std::string hangul;
    for (int i = 0; i < 4000; ++i)
        hangul += "한";
    rig.answer_status(200);
    EXPECT_EQ(rig.run("reply_pr_thread", args_with({{"threadId", 3}, {"parentCommentId", 1}, {"content", hangul + " "}})),
              "null");
    EXPECT_EQ(rig.urls().back(), org_api("acme/_apis/git/repositories/repo-1/pullRequests/7/threads/3/comments"));
    // The whole body is compared: the trailing blank is gone, and an additional member would fail
    // the test.
    EXPECT_EQ(rig.body_of(3), (nlohmann::json{{"parentCommentId", 1}, {"content", hangul}, {"commentType", 1}}));

    rig.answer_status(400);
    auto const refused = rig.run("reply_pr_thread", args_with({{"threadId", 3}, {"parentCommentId", 1}, {"content", "x"}}));
    EXPECT_EQ(outcome_code(refused), "ADO_BAD_REQUEST");
    EXPECT_EQ(rig.requests().size(), 5U);
}

TEST(PrReviewFlows, AVoteSendsItsNumberAndAnswersTheWordAndTheLocalTime)
{
    struct Row {
        char const* word;
        int sent;
    };
    Row const rows[] = {{"approved", 10}, {"approved_with_suggestions", 5}, {"waiting_for_author", -5}, {"rejected", -10}};
    ReviewRig rig;
    // One profile answer serves all the votes below. The user's id is fetched for the first and
    // remembered after that, so each later vote uses up a single answer.
    rig.answer(profile("me"));
    rig.cache.clock->advance(250ms);
    for (auto const& row : rows) {
        SCOPED_TRACE(row.word);
        rig.answer_status(204);
        auto const outcome = rig.run("vote_pull_request", args_with({{"vote", row.word}}));
        EXPECT_EQ(outcome, std::string(R"({"prId":7,"appliedVote":")") + row.word
                               + R"(","updatedAt":"2023-11-14T22:13:20.250+00:00"})");
        // The vote is looked up as the last request because the first pass also sent the profile
        // request, which shifts the indexes by one.
        EXPECT_EQ(rig.body_of(rig.requests().size() - 1), (nlohmann::json{{"id", "me"}, {"vote", row.sent}}));
    }
    EXPECT_EQ(rig.urls().back(), org_api("acme/_apis/git/repositories/repo-1/pullRequests/7/reviewers/me"));

    // A refused vote leaves the stored detail.
    rig.answer(pr_entry(7));
    ASSERT_TRUE(rig.run("get_pull_request", pr7));
    // For a vote, status 409 gets a code of its own instead of a general request error.
    rig.answer_status(409);
    EXPECT_EQ(outcome_code(rig.run("vote_pull_request", args_with({{"vote", "approved"}}))), "VOTE_CONFLICT");
    EXPECT_TRUE(rig.detail_cached("acme", "repo-1", 7));
    rig.answer_status(200);
    ASSERT_TRUE(rig.run("vote_pull_request", args_with({{"vote", "approved"}})));
    EXPECT_FALSE(rig.detail_cached("acme", "repo-1", 7));
}

// The source commit is compared byte for byte with the one the user saw, and the policies are
// asked for only when the two are equal.
TEST(PrReviewFlows, ReadinessJudgesTheCommitTheUserSaw)
{
    std::string const seen(40, 'a');
    // The policy is blocking and unfinished, which makes the pull request wait instead of being
    // blocked.
    nlohmann::json const running = {{"value", {{{"status", "running"},
        {"configuration", {{"isBlocking", true}, {"type", {{"displayName", "Build"}}}}}}}}};
    struct Row {
        char const* what;
        std::string expected_commit;
        std::vector<nlohmann::json> answers;
        std::string state;
        std::string blocker; // empty: none
    };
    // The first two rows need two answers, the pull request and its policies. The stale ones have
    // just one, so a policy request there would find no answer. Capitals or a leading blank are
    // enough to make a commit stale, and "abc" gets this far because the argument check turns away
    // only a blank id.
    std::vector<Row> const rows = {
        {"the same commit, no policies", seen, {pr_entry(7), {{"value", nlohmann::json::array()}}}, "ready", ""},
        {"a policy still running", seen, {pr_entry(7), running}, "waiting", "policy_running"},
        {"a short text that is no commit", "abc", {pr_entry(7)}, "blocked", "stale_source_commit"},
        {"the commit in capitals", std::string(40, 'A'), {pr_entry(7)}, "blocked", "stale_source_commit"},
        {"the commit with blanks", " " + seen, {pr_entry(7)}, "blocked", "stale_source_commit"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        ReviewRig rig;
        for (auto const& answer : row.answers)
            rig.answer(answer);
        auto const readiness = parsed(rig.run("get_pr_completion_readiness",
            {{"org", "acme"}, {"project", "Web"}, {"repoId", "repo-1"}, {"prId", 7}, {"expectedSourceCommitId", row.expected_commit}}));
        EXPECT_EQ(readiness["state"], row.state);
        // The commit reported is the service's own, also in the stale rows, so the caller learns
        // what the pull request holds now.
        EXPECT_EQ(readiness["sourceCommitId"], seen);
        EXPECT_EQ(readiness["blockers"].empty(), row.blocker.empty());
        if (!row.blocker.empty()) {
            EXPECT_EQ(readiness["blockers"][0]["kind"], row.blocker);
        }
        EXPECT_TRUE(readiness["checkedAt"].is_string());
        EXPECT_EQ(rig.requests().size(), row.answers.size());
    }
}

// Takes the commit id exactly as given, blanks included, so a test can show what the command does
// with them.
nlohmann::json completion_args(std::string commit)
{
    return args_with({{"options", {{"expectedSourceCommitId", std::move(commit)}, {"mergeStrategy", "rebase_merge"},
                                   {"deleteSourceBranch", true}, {"transitionWorkItems", false}}}});
}

// A null merge status removes the key, which is not the same as an unknown value. The merge commit
// is set for each status, so its presence alone does not mean that the pull request was completed.
nlohmann::json merged_entry(char const* status, char const* merge_status)
{
    nlohmann::json entry = pr_entry(7);
    entry["status"] = status;
    if (merge_status == nullptr)
        entry.erase("mergeStatus");
    else
        entry["mergeStatus"] = merge_status;
    entry["lastMergeCommit"] = {{"commitId", std::string(40, 'd')}};
    return entry;
}

// Each row scripts what follows the PATCH and names the result. The detail is read first, so that
// the row can also show whether the stored copy survives.
TEST(PrReviewFlows, CompletionOutcomes)
{
    struct Answer {
        std::uint16_t status;
        nlohmann::json body;
    };
    struct Row {
        char const* what;
        std::vector<Answer> answers;
        std::string expected; // an error code, or the answer's state
    };
    // A 200 is judged by status and merge status together: completed with succeeded is done,
    // completed without a merge status is only queued, and active with succeeded is unknown. A 400
    // leads to a re-read, where completed is enough even without a merge status. If that re-read
    // fails the error stands; it has four 500 answers because reads are retried, while the PATCH
    // is sent once, as the 503 row shows.
    std::vector<Row> const rows = {
        {"merged", {{200, merged_entry("completed", "succeeded")}}, "completed"},
        {"accepted, merge queued", {{200, merged_entry("active", "queued")}}, "queued"},
        {"completed without a merge status", {{200, merged_entry("completed", nullptr)}}, "queued"},
        {"merge status succeeded but still active", {{200, merged_entry("active", "succeeded")}}, "PR_COMPLETE_UNKNOWN"},
        {"merge conflict", {{200, merged_entry("active", "conflicts")}}, "PR_MERGE_CONFLICT"},
        {"rejected by policy", {{200, merged_entry("active", "rejectedByPolicy")}}, "PR_POLICY_REJECTED"},
        {"merge failure", {{200, merged_entry("active", "failure")}}, "PR_COMPLETE_FAILED"},
        {"an answer that does not read", {{200, "not a pull request"}}, "MAPPING_FAILED"},
        {"forbidden", {{403, {}}}, "PR_COMPLETE_FORBIDDEN"},
        {"not found", {{404, {}}}, "PR_NOT_FOUND"},
        {"the source moved on", {{409, {}}}, "PR_SOURCE_CHANGED"},
        {"a server error is not retried", {{503, {}}}, "PR_COMPLETE_UNKNOWN"},
        {"refused, but the re-read shows it completed", {{400, {}}, {200, merged_entry("completed", nullptr)}}, "completed"},
        {"refused, and the re-read shows no merge", {{400, {}}, {200, merged_entry("active", nullptr)}}, "PR_COMPLETE_FAILED"},
        {"refused, and the re-read fails", {{400, {}}, {500, {}}, {500, {}}, {500, {}}, {500, {}}}, "PR_COMPLETE_FAILED"},
    };
    // Both capitals and small letters pass the digit check, and the id is sent on with its case
    // unchanged.
    std::string const commit = std::string(20, 'A') + std::string(20, 'f');
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        ReviewRig rig;
        rig.answer(pr_entry(7));
        ASSERT_TRUE(rig.run("get_pull_request", pr7));
        for (auto const& answer : row.answers)
            rig.answer(answer.body, answer.status);

        auto const outcome = rig.run("complete_pull_request", completion_args(" " + commit + "\t"));
        bool const succeeded = row.expected == "completed" || row.expected == "queued";
        if (succeeded) {
            auto const result = parsed(outcome);
            EXPECT_EQ(result["prId"], 7);
            EXPECT_EQ(result["state"], row.expected);
            EXPECT_EQ(result["mergeCommitId"], std::string(40, 'd'));
        } else {
            EXPECT_EQ(outcome_code(outcome), row.expected);
        }
        // One for the detail read at the start, plus each scripted answer: the last row makes 1 +
        // 5 = 6. A retried PATCH or a skipped re-read would change the sum.
        EXPECT_EQ(rig.requests().size(), 1 + row.answers.size());
        // An outcome the service does not tell may be a completion.
        EXPECT_EQ(rig.detail_cached("acme", "repo-1", 7), !succeeded && row.expected != "PR_COMPLETE_UNKNOWN");

        auto const patch = rig.requests().at(1);
        EXPECT_EQ(patch.method, http::HttpMethod::patch);
        EXPECT_EQ(patch.url, org_api("acme/_apis/git/repositories/repo-1/pullRequests/7"));
        // The commit id checked is the one sent: without its blanks.
        EXPECT_EQ(rig.body_of(1), (nlohmann::json{
            {"status", "completed"},
            {"lastMergeSourceCommit", {{"commitId", commit}}},
            {"completionOptions", {{"mergeStrategy", "rebaseMerge"}, {"deleteSourceBranch", true},
                                   {"transitionWorkItems", false}, {"bypassPolicy", false}}},
        }));
    }
}

// The service took the write, but its answer never came: the stored pull request goes as
// after a success, and the next read shows what the service holds now.
TEST(PrReviewFlows, ALostAnswerDropsTheStoredPullRequestAsASuccessDoes)
{
    // These entries are what the service holds once the lost write has taken effect. Each differs
    // from the first entry in the one field that its row looks at.
    nlohmann::json voted = pr_entry(7);
    voted["reviewers"] = {{{"id", "me"}, {"displayName", "Me"}, {"vote", 10}}};
    nlohmann::json discussed = pr_entry(7);
    discussed["title"] = "PR 7, discussed";
    struct Row {
        char const* what;
        char const* command;
        nlohmann::json args;
        std::vector<nlohmann::json> answers_before_the_write;
        std::string code;
        nlohmann::json service_after;
        char const* field;
        nlohmann::json shown;
    };
    // The vote needs a profile answer before its write, the others need none. The completion
    // reports its own code for an unknown outcome, while the other three share a general one.
    std::vector<Row> const rows = {
        {"vote", "vote_pull_request", args_with({{"vote", "approved"}}), {profile("me")}, "WRITE_OUTCOME_UNKNOWN",
         voted, "myVote", 10},
        {"comment", "comment_pull_request", args_with({{"content", "Why the rounding?"}}), {}, "WRITE_OUTCOME_UNKNOWN",
         discussed, "title", "PR 7, discussed"},
        {"reply", "reply_pr_thread", args_with({{"threadId", 3}, {"parentCommentId", 1}, {"content", "Fixed."}}), {},
         "WRITE_OUTCOME_UNKNOWN", discussed, "title", "PR 7, discussed"},
        {"completion", "complete_pull_request", completion_args(std::string(40, 'a')), {}, "PR_COMPLETE_UNKNOWN",
         merged_entry("completed", "succeeded"), "status", "completed"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        ReviewRig rig;
        rig.answer(pr_entry(7));
        ASSERT_TRUE(rig.run("get_pull_request", pr7));
        ASSERT_TRUE(rig.detail_cached("acme", "repo-1", 7));
        for (auto const& answer : row.answers_before_the_write)
            rig.answer(answer);
        // Pushes a failure of the transport itself, not an HTTP status: there is no answer that
        // could tell whether the write happened.
        rig.scripted->push(std::unexpected(AppError(AppErrorKind::write_outcome_unknown)));
        EXPECT_EQ(outcome_code(rig.run(row.command, row.args)), row.code);
        EXPECT_FALSE(rig.detail_cached("acme", "repo-1", 7));

        rig.answer(row.service_after);
        auto const sent = rig.requests().size();
        // The new value and the single additional request together prove that the read went to the
        // service and not to the stored copy.
        EXPECT_EQ(parsed(rig.run("get_pull_request", pr7))[row.field], row.shown);
        EXPECT_EQ(rig.requests().size(), sent + 1);
    }
}

TEST(PrReviewFlows, OneCompletionOfAPullRequestAtATime)
{
    ReviewRig rig;
    std::string const commit(40, 'a');
    // Declared outside the hook because the nested outcomes are checked after the outer completion
    // has returned.
    CommandOutcome same_key;
    CommandOutcome other_case;
    // While the first completion is in flight, the same pull request is refused and the
    // organisation written in other letters is another key.
    rig.transport->before_send = [&](http::HttpRequest const&) {
        same_key = rig.run("complete_pull_request", completion_args(commit));
        auto other = completion_args(commit);
        other["org"] = "ACME";
        other_case = rig.run("complete_pull_request", other);
    };
    rig.answer(merged_entry("active", "conflicts"));  // answers the nested ACME completion
    rig.answer(merged_entry("completed", "succeeded")); // answers the first
    EXPECT_EQ(parsed(rig.run("complete_pull_request", completion_args(commit)))["state"], "completed");
    // The refused call sent nothing, which is why three completions add up to only two requests
    // below.
    EXPECT_EQ(outcome_code(same_key), "PR_COMPLETE_IN_PROGRESS");
    EXPECT_EQ(outcome_code(other_case), "PR_MERGE_CONFLICT");
    EXPECT_EQ(rig.requests().size(), 2U);

    // Both entries went with their calls, the failed one's too.
    rig.answer(merged_entry("completed", "succeeded"));
    rig.answer(merged_entry("completed", "succeeded"));
    // Had either key stayed behind, this call or the next would be answered with
    // PR_COMPLETE_IN_PROGRESS and the count would stay below 4.
    EXPECT_TRUE(rig.run("complete_pull_request", completion_args(commit)));
    auto other = completion_args(commit);
    other["org"] = "ACME";
    EXPECT_TRUE(rig.run("complete_pull_request", other));
    EXPECT_EQ(rig.requests().size(), 4U);
}

TEST(PrReviewFlows, ReviewProgressIsNormalisedAndKeptPerIteration)
{
    ReviewRig rig;
    nlohmann::json const key = {{"org", "acme"}, {"project", "Web"}, {"repoId", "repo-1"}, {"prId", 7}, {"iterationId", 3}};
    auto const with_paths = [&](std::vector<std::string> paths) {
        nlohmann::json args = key;
        args["viewedPaths"] = std::move(paths);
        return args;
    };
    // Five paths become four: the second "src/b.ts" goes and the rest is sorted by bytes, so the
    // blank in " a " comes before "B" and capitals before small letters. Paths are not trimmed, so
    // " a " keeps its blanks.
    EXPECT_EQ(rig.run("set_pr_review_progress", with_paths({"src/b.ts", "B.md", "src/a.ts", "src/b.ts", " a "})),
              R"({"iterationId":3,"viewedPaths":[" a ","B.md","src/a.ts","src/b.ts"],"persisted":true})");
    EXPECT_EQ(rig.run("get_pr_review_progress", key),
              R"({"iterationId":3,"viewedPaths":[" a ","B.md","src/a.ts","src/b.ts"],"persisted":true})");
    nlohmann::json next_iteration = key;
    next_iteration["iterationId"] = 4;
    // Iteration 4 has the same key otherwise, yet finds nothing. An iteration without saved
    // progress is an empty list, not an error.
    EXPECT_EQ(rig.run("get_pr_review_progress", next_iteration), R"({"iterationId":4,"viewedPaths":[],"persisted":true})");

    // A failed save leaves the earlier list.
    EXPECT_EQ(outcome_code(rig.run("set_pr_review_progress", with_paths({"ok", ""}))), "MAPPING_FAILED");
    EXPECT_EQ(parsed(rig.run("get_pr_review_progress", key))["viewedPaths"].size(), 4U);

    // An empty list is a valid save that replaces the four paths, and so the way to clear the
    // progress.
    EXPECT_EQ(rig.run("set_pr_review_progress", with_paths({})), R"({"iterationId":3,"viewedPaths":[],"persisted":true})");
    EXPECT_EQ(rig.run("get_pr_review_progress", key), R"({"iterationId":3,"viewedPaths":[],"persisted":true})");

    rig.cache.preferences->switch_cache(false);
    // With the cache switched off the save still succeeds and answers the sorted list, but
    // persisted is false and the read below finds nothing.
    EXPECT_EQ(rig.run("set_pr_review_progress", with_paths({"z", "y"})),
              R"({"iterationId":3,"viewedPaths":["y","z"],"persisted":false})");
    EXPECT_EQ(rig.run("get_pr_review_progress", key), R"({"iterationId":3,"viewedPaths":[],"persisted":false})");

    // Nobody signed in: refused before any key field is looked at.
    rig.accounts->account = std::optional<Account>();
    // The id 0 would give a mapping error for a signed-in user, so the code expected here shows
    // that the account is asked first.
    nlohmann::json zero = key;
    zero["prId"] = 0;
    EXPECT_EQ(outcome_code(rig.run("get_pr_review_progress", zero)), "ADO_UNAUTHORIZED");
    zero["viewedPaths"] = {"a"};
    EXPECT_EQ(outcome_code(rig.run("set_pr_review_progress", zero)), "ADO_UNAUTHORIZED");
    // Nothing in this test reached the transport: progress is kept locally and not sent to the
    // service.
    EXPECT_TRUE(rig.requests().empty());
}

} // namespace
} // namespace brinkel::testing
