/*
 * Checks how service answers become the program's own pull requests, threads, completion results
 * and batch decisions. Most tests are tables: each row changes a valid entry or picks an answer,
 * and states what must come out. Pure rules are called directly, while rules that span several
 * requests run through Rig, where the number of requests is part of the expectation. Several rows
 * carry two faults at once, which fixes the order in which the rules are applied.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/batch_skip_reason.hpp"
#include "infrastructure/ado/pull_requests/pr_completion_rules.hpp"
#include "infrastructure/ado/pull_requests/pr_mapping.hpp"
#include "infrastructure/ado/pull_requests/pr_thread_mapping.hpp"
#include "support/json/parse_response_body.hpp"
#include "support/rfc3339.hpp"
#include "tests/infrastructure/ado_pr/ado_pr_test_support.hpp"

namespace brinkel::ado {
namespace {

UtcInstant at(std::string_view text) { return parse_rfc3339(text).value(); }

// Sends the entry through the real parser as text, then maps it with a fixed time, so a date that
// cannot be read gives a value the test knows. The expectation cannot leave a function that
// returns a value, so an empty entry stands in when parsing failed.
PullRequest mapped(nlohmann::json const& entry)
{
    auto parsed = json::parse_response_body<PullRequestEntry>(entry.dump());
    EXPECT_TRUE(parsed.has_value());
    return pull_request_from_entry("acme", parsed.value_or(PullRequestEntry{}), at("2030-01-01T00:00:00Z"));
}

// One row: change edits a fresh valid entry, and check looks at the mapped result.
struct MappingCase {
    char const* name;
    std::function<void(nlohmann::json&)> change;
    std::function<void(PullRequest const&)> check;
};

TEST(AdoPrMapping, PullRequestFieldsFollowTheService)
{
    // Makes a change function that gives the entry one status per word. The inner lambda copies
    // the words, because it is kept in the table and runs long after this call has ended.
    auto const statuses = [](std::vector<std::string> states) {
        return [states](nlohmann::json& entry) {
            entry["statuses"] = nlohmann::json::array();
            for (auto const& state : states)
                entry["statuses"].push_back({{"state", state}});
        };
    };
    // In the rows with several statuses the less good one decides: succeeded with pending is in
    // progress, succeeded with failed is failed. A lone notApplicable is in progress too, not a
    // success.
    std::vector<MappingCase> const cases = {
        {"as sent", [](auto&) {},
         [](PullRequest const& pr) {
             EXPECT_EQ(pr.source_branch, "feature");
             EXPECT_EQ(pr.target_branch, "main");
             EXPECT_EQ(pr.repository_name, "web");
             EXPECT_EQ(pr.source_commit_id, std::string(40, 'a'));
             EXPECT_EQ(pr.created_at, at("2024-05-01T10:00:00Z"));
             EXPECT_EQ(pr.repo_id, "repo-1");
             EXPECT_EQ(pr.project, "Web");
             EXPECT_EQ(pr.web_url, testing::org_base() + "acme/Web/_git/web/pullrequest/7");
             // The entry has no statuses at all, which is a value of its own and not the same as
             // in progress.
             EXPECT_EQ(pr.build_status, PrBuildStatus::none);
             EXPECT_EQ(pr.merge_status, PrMergeStatus::succeeded);
         }},
        {"a doubled branch prefix goes", [](auto& e) { e["sourceRefName"] = "refs/heads/refs/heads/x"; },
         [](auto const& pr) { EXPECT_EQ(pr.source_branch, "x"); }},
        {"a merge ref stays whole", [](auto& e) { e["sourceRefName"] = "refs/pull/7/merge"; },
         [](auto const& pr) { EXPECT_EQ(pr.source_branch, "refs/pull/7/merge"); }},
        {"an empty description is none", [](auto& e) { e["description"] = ""; },
         [](auto const& pr) { EXPECT_FALSE(pr.description.has_value()); }},
        {"a vote of 7 is no vote", [](auto& e) { e["reviewers"] = {{{"id", "r"}, {"vote", 7}}, {{"id", "s"}, {"vote", -5}}}; },
         [](auto const& pr) {
             EXPECT_EQ(pr.reviewers.at(0).vote, ReviewerVote::no_vote);
             // The second reviewer shows that an unknown vote changes only its own entry; the -5
             // next to it is still read.
             EXPECT_EQ(pr.reviewers.at(1).vote, ReviewerVote::waiting_for_author);
         }},
        {"succeeded and pending", statuses({"succeeded", "pending"}),
         [](auto const& pr) { EXPECT_EQ(pr.build_status, PrBuildStatus::in_progress); }},
        {"succeeded and failed", statuses({"succeeded", "failed"}),
         [](auto const& pr) { EXPECT_EQ(pr.build_status, PrBuildStatus::failed); }},
        {"notApplicable alone", statuses({"notApplicable"}),
         [](auto const& pr) { EXPECT_EQ(pr.build_status, PrBuildStatus::in_progress); }},
        {"a blank repository name", [](auto& e) { e["repository"] = {{"id", " r-9 "}, {"name", "  "}}; },
         [](auto const& pr) {
             // A name of spaces only is replaced by the trimmed id, so the shown name is never
             // blank here.
             EXPECT_EQ(pr.repository_name, "r-9");
             EXPECT_EQ(pr.project, "");
             // The address is built from what was sent. The missing project leaves nothing between
             // two slashes, and the name keeps its two spaces, although the shown name is r-9.
             EXPECT_EQ(pr.web_url, testing::org_base() + "acme//_git/  /pullrequest/7");
         }},
        {"a padded name and id are trimmed, the address keeps the name as sent",
         [](auto& e) { e["repository"] = {{"id", "\tr-9"}, {"name", " web "}, {"project", {{"name", "Web"}}}}; },
         [](auto const& pr) {
             EXPECT_EQ(pr.repo_id, "r-9");
             EXPECT_EQ(pr.repository_name, "web");
             // Only the shown name is trimmed. The address keeps " web " with both spaces, so the
             // two must not be built from the same value.
             EXPECT_EQ(pr.web_url, testing::org_base() + "acme/Web/_git/ web /pullrequest/7");
         }},
        {"an unreadable date is the time of mapping", [](auto& e) { e["creationDate"] = "yesterday"; },
         [](auto const& pr) { EXPECT_EQ(pr.created_at, at("2030-01-01T00:00:00Z")); }},
        {"an empty merge commit is none", [](auto& e) { e["lastMergeCommit"] = {{"commitId", ""}}; },
         [](auto const& pr) { EXPECT_FALSE(pr.merge_commit_id.has_value()); }},
        {"unknown words read as defaults", [](auto& e) { e["status"] = "Completed"; e["mergeStatus"] = "notSet"; },
         [](auto const& pr) {
             // Words are compared with their letter case, so "Completed" is not the known
             // "completed" and falls back to active.
             EXPECT_EQ(pr.status, PrStatus::active);
             EXPECT_EQ(pr.merge_status, PrMergeStatus::not_set);
         }},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, because change edits it in place; a shared entry would carry one
        // row's change into the next.
        nlohmann::json entry = testing::pr_entry(7);
        row.change(entry);
        row.check(mapped(entry));
    }
}

// No row says whether its body should be accepted. The two ways of reading only have to agree, so
// a change to the parser needs no change here.
TEST(AdoPrMapping, AListReadEntryByEntryReadsAndFailsAsTheWholeAnswerDoes)
{
    // The list is mapped as it is read: every answer must give what reading the whole
    // PullRequestListResponse and mapping it after gives, its errors' texts and places too.
    std::string const entry = testing::pr_entry(7).dump();
    std::string const other = testing::pr_entry(8, "repo-2").dump();
    // Forty entries with the ids 100 to 139, as a list much longer than the two-entry ones.
    std::string many = "[";
    for (int i = 0; i < 40; ++i)
        many += (i == 0 ? "" : ",") + testing::pr_entry(static_cast<std::uint32_t>(100 + i)).dump();
    many += "]";
    // Good lists stand next to a missing or repeated "value", an entry without its id, an entry
    // that is a number, a body cut off after a comma, text after the end and an empty body.
    std::string const bodies[] = {
        R"({"value":[)" + entry + "," + other + R"(],"count":2})",
        R"({"value":)" + many + "}",
        R"({"count":0})",
        R"({"value":[]})",
        "[[" + entry + "]]",
        R"({"value":[)" + entry + R"(],"value":[]})",
        R"({"value":[)" + entry + R"(,{"title":"no id"}]})",
        R"({"value":[)" + entry + R"(,7]})",
        R"({"value":{}})",
        R"({"value":[)" + entry + ",",
        R"({"value":[)" + entry + R"(]} trailing)",
        "[]",
        "",
        "null",
    };
    for (auto const& body : bodies) {
        // Cut to 120 characters, so the body of forty entries does not flood the failure output.
        SCOPED_TRACE(body.substr(0, 120));
        auto const read = read_pull_request_list("acme", body);
        auto const whole = json::parse_response_body<PullRequestListResponse>(body);
        // Has to stop the test on a difference, because what follows reads either both errors or
        // both lists.
        ASSERT_EQ(read.has_value(), whole.has_value());
        if (!read) {
            EXPECT_EQ(read.error().kind(), whole.error().kind());
            EXPECT_EQ(app_error_message(read.error()), app_error_message(whole.error()));
            // Both failed in the same way, so there are no entries to compare and the next body is
            // taken.
            continue;
        }
        ASSERT_EQ(read->size(), whole->value.size());
        for (std::size_t i = 0; i < read->size(); ++i) {
            // The two sides are mapped at different moments. The entries carry a readable creation
            // date, so the time of mapping does not enter the comparison.
            EXPECT_EQ((*read)[i], pull_request_from_entry("acme", whole->value[i]));
        }
    }
}

// Wraps the threads as the service's list answer does and reads them with the real parser, so
// words, numbers and fractions in "status" pass through the reading as well as the mapping.
std::vector<PrThread> threads_of(nlohmann::json const& value)
{
    auto parsed = json::parse_response_body<ThreadListResponse>(nlohmann::json{{"value", value}}.dump());
    EXPECT_TRUE(parsed.has_value());
    return pr_threads_from_entries(parsed.value_or(ThreadListResponse{}).value);
}

TEST(AdoPrThreads, MappingReadsWordsAndNumbersAndOrdersByActivity)
{
    // Five threads are sent and the one with id 0 is dropped. The statuses are given as words and
    // as numbers on purpose: "Won't Fix" and 3 mean the same, while -1 and 2.5 match nothing.
    nlohmann::json const value = {
        {{"id", 1}, {"status", "Won't Fix"}, {"comments", {{{"id", 1}, {"publishedDate", "2024-01-01T00:00:00Z"}}}}},
        {{"id", 0}, {"status", 1}},
        {{"id", 2}, {"status", 3}, {"comments", {{{"id", 7}, {"commentType", "codeChange"}},
                                                {{"id", 3}, {"commentType", 2}, {"author", {{"id", "a"}, {"displayName", " "}}}},
                                                {{"id", 5}, {"isDeleted", true}, {"content", "secret"}},
                                                {{"id", 0}}}}},
        {{"id", 3}, {"status", -1}, {"comments", {{{"id", 1}, {"lastUpdatedDate", "2024-03-01T00:00:00+09:00"},
                                                   {"publishedDate", "not a date"}}}}},
        {{"id", 4}, {"status", 2.5}},
    };
    auto const threads = threads_of(value);
    ASSERT_EQ(threads.size(), 4U);
    // Dated threads newest first, undated ones after them in the service's order.
    EXPECT_EQ(threads[0].id, 3U);
    EXPECT_EQ(threads[1].id, 1U);
    EXPECT_EQ(threads[2].id, 2U);
    EXPECT_EQ(threads[3].id, 4U);
    EXPECT_EQ(threads[0].status, PrThreadStatus::unknown);
    EXPECT_FALSE(threads[0].comments[0].published_at.has_value());
    EXPECT_EQ(threads[1].status, PrThreadStatus::wont_fix);
    EXPECT_EQ(threads[2].status, PrThreadStatus::wont_fix);
    EXPECT_EQ(threads[3].status, PrThreadStatus::unknown);
    auto const& comments = threads[2].comments;
    // Comment 0 is dropped like thread 0. The rest came as 7, 3, 5 and stand as 3, 5, 7.
    ASSERT_EQ(comments.size(), 3U);
    EXPECT_EQ(comments[0].id, 3U);
    EXPECT_EQ(comments[0].kind, PrCommentKind::system);
    // The author's name is a single space, which counts as no name and gives the fixed Korean text
    // for an unknown user.
    EXPECT_EQ(comments[0].author, (PrCommentAuthor{"a", "알 수 없는 사용자"}));
    EXPECT_EQ(comments[1].id, 5U);
    // The text of a deleted comment must not come through. It is emptied, yet not marked as
    // truncated, as that mark is for texts cut for their length.
    EXPECT_EQ(comments[1].content, "");
    EXPECT_FALSE(comments[1].truncated);
    EXPECT_EQ(comments[2].kind, PrCommentKind::code_change);
}

TEST(AdoPrThreads, CapsCountAndCutTextsByCharacter)
{
    nlohmann::json value = nlohmann::json::array();
    value.push_back({{"id", 0}});
    for (int id = 1; id < 600; ++id)
        value.push_back({{"id", id}});
    // The 600 entries have the ids 0 to 599. The first 500 are taken and only then is id 0
    // dropped, which leaves 499; dropping it first would leave 500.
    EXPECT_EQ(threads_of(value).size(), 499U);

    // One character more than is kept, each of them three bytes long in UTF-8. The cut text must
    // have 20,000 characters, so 60,000 bytes; a limit in bytes would give a far shorter one.
    std::string hangul;
    for (int i = 0; i < 20'001; ++i)
        hangul += "한";
    // Exactly at the limit: nothing is cut and the mark stays off.
    std::string exact(20'000, 'a');
    auto const threads = threads_of({{{"id", 1}, {"comments", {{{"id", 1}, {"content", hangul}}, {{"id", 2}, {"content", exact}}}}}});
    ASSERT_EQ(threads.at(0).comments.size(), 2U);
    EXPECT_TRUE(threads[0].comments[0].truncated);
    EXPECT_EQ(threads[0].comments[0].content.size(), 20'000U * 3);
    EXPECT_FALSE(threads[0].comments[1].truncated);
    EXPECT_EQ(threads[0].comments[1].content, exact);
}

// A completion answer with the given pair of statuses. Its id 99 differs on purpose from the 7 the
// test asks for, so the result shows which of the two is reported.
PullRequest pull_request(PrStatus status, PrMergeStatus merge_status)
{
    PullRequest pr;
    pr.id = 99;
    pr.status = status;
    pr.merge_status = merge_status;
    pr.merge_commit_id = "m";
    return pr;
}

// The merge status is looked at first: conflicts are an error even when the status says completed.
// Without a merge status, completed counts as done only after a rejected send, and otherwise gives
// a result that is not completed yet.
TEST(AdoPrCompletion, TheAnswerIsJudgedByMergeStatusThenStatus)
{
    struct Case {
        PrMergeStatus merge;
        PrStatus status;
        bool after_rejection;
        // Three outcomes in one field: true is completed, false is accepted but not finished, and
        // none is an error of the kind below.
        std::optional<bool> completed; // none: an error
        AppErrorKind error = AppErrorKind::internal;
    };
    using M = PrMergeStatus;
    using S = PrStatus;
    std::vector<Case> const cases = {
        {M::not_set, S::completed, false, false},
        {M::not_set, S::completed, true, true},
        {M::not_set, S::active, false, std::nullopt, AppErrorKind::pr_complete_unknown},
        {M::queued, S::active, false, false},
        {M::conflicts, S::completed, false, std::nullopt, AppErrorKind::pr_merge_conflict},
        {M::succeeded, S::completed, false, true},
        {M::succeeded, S::abandoned, true, std::nullopt, AppErrorKind::pr_complete_unknown},
        {M::rejected_by_policy, S::active, false, std::nullopt, AppErrorKind::pr_policy_rejected},
        {M::failure, S::active, false, std::nullopt, AppErrorKind::pr_complete_failed},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto const& row = cases[i];
        auto const result = evaluate_completion_response(7, pull_request(row.status, row.merge), row.after_rejection);
        // Asks whether the row expects a result at all, not whether it is true. Rows with false
        // take this branch too.
        if (row.completed) {
            ASSERT_TRUE(result);
            // The id is the 7 that was asked for, not the 99 in the answer, and both statuses are
            // passed on unchanged.
            EXPECT_EQ(*result, (CompletionResult{7, *row.completed, row.status, row.merge, "m"}));
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind(), row.error);
        }
    }
}

// A completion changes something on the server, so a failed send is not repeated, not even after
// 503 or 429. Only a 400 leads to a second request, which reads the pull request to see whether it
// was completed after all.
TEST(AdoPrCompletion, FailedSendsAreMappedAndA400IsReadAgain)
{
    struct Case {
        char const* name;
        std::vector<std::pair<std::uint16_t, std::string>> answers;
        std::size_t expected_requests;
        std::optional<AppErrorKind> error;
    };
    // This answer has no settled merge status. It still counts as completed, because it is read
    // after the rejected send; the table above holds the same pair.
    nlohmann::json completed = testing::pr_entry(7);
    completed["status"] = "completed";
    completed["mergeStatus"] = "notSet";
    nlohmann::json active = testing::pr_entry(7);
    active["mergeStatus"] = "notSet";
    // When the second read fails, its 404 is not reported as a missing pull request; the error
    // stays that of the failed completion. A 200 is no success by itself either, as the conflicts
    // row shows.
    std::vector<Case> const cases = {
        {"409", {{409, ""}}, 1, AppErrorKind::pr_source_changed},
        {"412", {{412, ""}}, 1, AppErrorKind::pr_source_changed},
        {"403", {{403, ""}}, 1, AppErrorKind::pr_complete_forbidden},
        {"404", {{404, ""}}, 1, AppErrorKind::pr_not_found},
        {"503 is not retried", {{503, ""}}, 1, AppErrorKind::pr_complete_unknown},
        {"429 is not retried", {{429, ""}}, 1, AppErrorKind::ado_rate_limited},
        {"418", {{418, ""}}, 1, AppErrorKind::internal},
        {"400 then completed", {{400, ""}, {200, completed.dump()}}, 2, std::nullopt},
        {"400 then still active", {{400, ""}, {200, active.dump()}}, 2, AppErrorKind::pr_complete_failed},
        {"400 then the re-read fails", {{400, ""}, {404, ""}}, 2, AppErrorKind::pr_complete_failed},
        {"200 with conflicts", {{200, [] { auto e = testing::pr_entry(7); e["mergeStatus"] = "conflicts"; return e.dump(); }()}},
         1, AppErrorKind::pr_merge_conflict},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        testing::Rig rig;
        for (auto const& [status, body] : row.answers)
            rig.transport->push_response(status, body);
        // Asks for pull request 12 while the bodies say 7. The result must carry 12, so the id
        // comes from the call and not from the answer.
        auto const result = rig.repo.complete_pull_request("acme", "repo-1", 12, {std::string(40, 'a')});
        EXPECT_EQ(rig.requests().size(), row.expected_requests);
        if (row.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind(), *row.error);
        } else {
            ASSERT_TRUE(result);
            EXPECT_TRUE(result->completed);
            EXPECT_EQ(result->pr_id, 12U);
        }
    }
}

// The pull request is judged by itself first, and the policies are asked for only when it raises
// no objection. The missing policy answer in the first five rows also proves this through the
// request count.
TEST(AdoPrReadiness, ThePullRequestDecidesFirstThenThePolicies)
{
    // Makes one policy evaluation, blocking unless the row says otherwise.
    auto const eval = [](std::string status, bool blocking = true) {
        return nlohmann::json{{"status", status},
                              {"configuration", {{"isBlocking", blocking}, {"type", {{"displayName", " Build "}}}}}};
    };
    struct Case {
        char const* name;
        std::function<void(nlohmann::json&)> change;
        std::optional<nlohmann::json> policies; // none: no policy request
        CompletionReadinessState state;
        std::vector<PolicyBlockerKind> kinds;
    };
    using K = PolicyBlockerKind;
    using S = CompletionReadinessState;
    // Rows with two faults fix the order: inactive comes before draft, and draft before a missing
    // source commit. Among policies, a rejection outranks one that is running and blocks; a broken
    // one outranks it too, but leaves the state unknown.
    std::vector<Case> const cases = {
        {"abandoned draft", [](auto& e) { e["status"] = "abandoned"; e["isDraft"] = true; }, std::nullopt, S::blocked, {K::inactive}},
        {"draft without source", [](auto& e) { e["isDraft"] = true; e.erase("lastMergeSourceCommit"); }, std::nullopt, S::blocked, {K::draft}},
        {"source in other case", [](auto& e) { e["lastMergeSourceCommit"]["commitId"] = std::string(40, 'A'); }, std::nullopt, S::blocked, {K::stale_source_commit}},
        {"merge failure", [](auto& e) { e["mergeStatus"] = "failure"; }, std::nullopt, S::unknown, {K::unavailable}},
        {"project named otherwise", [](auto& e) { e["repository"]["project"]["name"] = "Other"; }, std::nullopt, S::unknown, {K::unavailable}},
        {"no evaluations", [](auto&) {}, nlohmann::json::array(), S::ready, {}},
        {"rejected beats running", [](auto&) {}, nlohmann::json{eval("running"), eval("rejected")}, S::blocked, {K::policy_rejected}},
        {"broken beats running", [](auto&) {}, nlohmann::json{eval("running"), eval("broken")}, S::unknown, {K::policy_broken}},
        {"a word in other case is unsupported", [](auto&) {}, nlohmann::json{eval("Running")}, S::unknown, {K::unavailable}},
        {"non-blocking rejections do not count", [](auto&) {}, nlohmann::json{eval("rejected", false)}, S::ready, {}},
        {"no configuration", [](auto&) {}, nlohmann::json{eval("approved"), {{"status", "approved"}}}, S::unknown, {K::unavailable}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        testing::Rig rig;
        nlohmann::json entry = testing::pr_entry(7);
        row.change(entry);
        rig.answer(entry);
        if (row.policies)
            rig.answer({{"value", *row.policies}});
        // The project is asked for as "web" while the entry says "Web", so its letter case does
        // not matter. The commit's does: forty times 'A' against forty times 'a' is a stale
        // source.
        auto const readiness = rig.repo.get_completion_readiness("acme", "web", "repo-1", 7, std::string(40, 'a'));
        ASSERT_TRUE(readiness);
        EXPECT_EQ(readiness->state, row.state);
        std::vector<PolicyBlockerKind> kinds;
        for (auto const& blocker : readiness->blockers)
            kinds.push_back(blocker.kind);
        // Compares the whole list in order, so an extra blocker fails the row as well as a missing
        // one.
        EXPECT_EQ(kinds, row.kinds);
        EXPECT_EQ(rig.requests().size(), row.policies ? 2U : 1U);
    }
}

// A refused policy request must not look like a pull request that is ready, nor like a failed
// call. The caller gets an unknown state with a message to show.
TEST(AdoPrReadiness, APolicyServiceFailureIsUnknownNotAnError)
{
    testing::Rig rig;
    rig.answer(testing::pr_entry(7));
    rig.answer_status(403);
    auto const readiness = rig.repo.get_completion_readiness("acme", "Web", "repo-1", 7, std::string(40, 'a'));
    ASSERT_TRUE(readiness);
    EXPECT_EQ(readiness->state, CompletionReadinessState::unknown);
    EXPECT_EQ(readiness->blockers.at(0).message, "Azure DevOps 정책 상태를 확인할 수 없습니다.");
    EXPECT_EQ(rig.urls().at(1), testing::org_base() + "acme/Web/_apis/policy/evaluations?artifactId=vstfs%3A%2F%2F%2F"
                                                      "CodeReview%2FCodeReviewId%2Fp-1%2F7&%24top=200&api-version=7.1-preview.1");
}

// The rows show which reason wins when several apply: a completed draft is reported as completed.
// No reason means that the pull request can be approved.
TEST(AdoPrBatch, SkipReasonsInTheirOrder)
{
    struct Case {
        char const* name;
        std::function<void(PullRequest&)> change;
        std::optional<std::string> reason;
    };
    std::vector<Case> const cases = {
        {"approvable", [](auto&) {}, std::nullopt},
        {"completed draft", [](auto& pr) { pr.status = PrStatus::completed; pr.is_draft = true; }, "종료된 PR입니다"},
        {"draft", [](auto& pr) { pr.is_draft = true; }, "초안 PR입니다"},
        {"already approved, id in other case", [](auto& pr) { pr.reviewers = {{"ME", "", ReviewerVote::approved, false}}; }, "이미 승인했습니다"},
        {"only the first matching entry counts", [](auto& pr) {
             // The search ends at the first entry of the reviewer, whose vote is none, so the
             // approval in the second entry does not lead to a skip.
             pr.reviewers = {{"me", "", ReviewerVote::no_vote, false}, {"me", "", ReviewerVote::approved, false}}; }, std::nullopt},
        {"39 digits", [](auto& pr) { pr.source_commit_id = std::string(39, 'A'); }, "소스 커밋을 확인할 수 없습니다"},
        {"a letter g", [](auto& pr) { pr.source_commit_id = std::string(39, 'a') + "g"; }, "소스 커밋을 확인할 수 없습니다"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        PullRequest pr;
        // Upper-case digits are accepted, which the unchanged first row shows.
        pr.source_commit_id = std::string(40, 'F');
        row.change(pr);
        EXPECT_EQ(batch_item_skip_reason(pr, "me"), row.reason);
    }
}

// The expected id is compared with the profile's id in any letter case, but the reviewer then goes
// by the alias. The generation is kept with it, so later calls can tell whether the session is
// still the same.
TEST(AdoPrBatch, TheReviewerIsPinnedToItsSession)
{
    testing::Rig rig;
    rig.answer(testing::profile("ABC-1", "abc"));
    auto const reviewer = rig.repo.resolve_reviewer("abc-1", "acme", "Web");
    ASSERT_TRUE(reviewer);
    EXPECT_EQ(reviewer->reviewer_id, "abc");
    EXPECT_EQ(reviewer->generation, 1U);

    // The repository's id may come back in other letter case. A different pull request may not: 8
    // in answer to 7 is refused in the next step.
    rig.answer(testing::pr_entry(7, "REPO-1"));
    EXPECT_TRUE(rig.repo.get_pull_request_for_batch(*reviewer, "repo-1", 7));
    rig.answer(testing::pr_entry(8));
    EXPECT_EQ(rig.repo.get_pull_request_for_batch(*reviewer, "repo-1", 7).error(),
              AppError::ado_bad_request("PR 워크스페이스 확인"));

    // A success status is not enough for an approval. The answer holds vote 5, while an approval
    // in Azure DevOps is 10, so the call reports an error.
    rig.answer({{"id", "ABC"}, {"vote", 5}});
    PullRequest pr;
    pr.id = 7;
    pr.repo_id = "repo-1";
    EXPECT_EQ(rig.repo.approve_pull_request(*reviewer, pr).error(), AppError::mapping_failed("승인 결과 확인"));
    // The reviewer in the address is the alias "abc", not the profile's id.
    EXPECT_EQ(rig.requests().back().url, testing::org_base() + "acme/_apis/git/repositories/repo-1/pullRequests/7/reviewers/abc?api-version=7.1");

    // From here on the session is another one. Both calls must refuse before anything is sent,
    // which the unchanged request count proves; no answer is queued for them.
    ++rig.authorizer->generation;
    std::size_t const sent = rig.requests().size();
    EXPECT_EQ(rig.repo.verify_reviewer_session(*reviewer).error(), AppError(AppErrorKind::ado_unauthorized));
    EXPECT_EQ(rig.repo.get_pull_request_for_batch(*reviewer, "repo-1", 7).error(), AppError(AppErrorKind::ado_unauthorized));
    EXPECT_EQ(rig.requests().size(), sent);

    // The signed-in user is not the one expected, so no reviewer is handed out and nobody can
    // approve in another person's name.
    testing::Rig other;
    other.answer(testing::profile("someone-else"));
    EXPECT_EQ(other.repo.resolve_reviewer("abc-1", "acme", "Web").error(), AppError(AppErrorKind::ado_unauthorized));
}

} // namespace
} // namespace brinkel::ado
