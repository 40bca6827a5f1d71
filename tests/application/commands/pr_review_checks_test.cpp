// The argument checks of the review commands: their order and texts, and that a failing
// check sends nothing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/commands/pr_review_rig.hpp"

namespace brinkel::testing {
namespace {

std::string const mapping = "응답 해석 실패: ";
// The name is the snake_case field name that the message uses, not the JSON key: a blank repoId is
// reported as repo_id.
std::string blank(std::string const& name) { return mapping + name + " 값이 비어 있습니다"; }
std::string zero(std::string const& name) { return mapping + name + " 값은 0보다 커야 합니다"; }
// What outcome_message is expected to give when the argument reader turns the input down. The loop
// below also uses it to skip the code check for such rows.
std::string const refusal = "refusal";

// Forty hexadecimal digits, the one length that the completion command accepts.
std::string const full_commit(40, 'c');

// Each path is different, so 501 of them break the limit of 500 by their number alone, whether or
// not duplicates are dropped first.
std::vector<std::string> paths(std::size_t count)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back("src/file" + std::to_string(i));
    return out;
}

// Each syllable is one character but three bytes in UTF-8, which tells the two kinds of limit
// apart: 4,001 syllables are one character too many for a comment, while 1,366 make 4,098 bytes,
// two more than the 4,096 a path may have.
std::string hangul(std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += "가";
    return out;
}

// `changes` is a JSON merge patch on the command's valid arguments: null removes a key.
struct CheckRow {
    char const* what;
    nlohmann::json changes;
    std::string expected; // the CommandError message, or "refusal" for the argument reader's
};

// One command with arguments that pass its checks; each row then spoils a copy of them, so the
// failure comes from the row's changes and nothing else.
struct CommandChecks {
    char const* command;
    nlohmann::json valid;
    std::vector<CheckRow> rows;
};

// Rows with two faults pin the order: the expected message names the field checked first, as with
// a blank repoId and prId 0, which must report repo_id. A value of the wrong type or range, a
// missing key or an unknown word is a refusal. A blank or zero value reads well and fails later as
// a mapping error.
TEST(PrReviewChecks, EachCommandChecksInItsOrderAndSendsNothingWhenOneFails)
{
    nlohmann::json const pr = {{"org", "acme"}, {"repoId", "repo-1"}, {"prId", 7}};
    // Patches a copy, so the shared base stays as it is for the other commands.
    auto const with = [&](nlohmann::json more) {
        nlohmann::json merged = pr;
        merged.merge_patch(more);
        return merged;
    };
    nlohmann::json const progress = {{"org", "acme"}, {"project", "Web"}, {"repoId", "repo-1"}, {"prId", 7}, {"iterationId", 3}};
    // Saving progress takes the same key as reading it, plus the list of paths.
    nlohmann::json progress_paths = progress;
    progress_paths["viewedPaths"] = {"a"};

    // Ids must fit 32 unsigned bits: 4294967296 is one past the largest, so it is refused, as are
    // -1, 1.5 and "7". The commit id is judged differently by two commands: readiness objects only
    // to a blank one, while completion wants exactly forty digits up to f, so 39, 41 or a "g"
    // fail. Paths are counted before duplicates are dropped, since 501 times "a" is still too
    // many. For progress, a zero in either id gives one shared message that names both.
    std::vector<CommandChecks> const tables = {
        {"get_pull_request", pr, {
            {"blank org", {{"org", "   "}}, blank("org")},
            {"both blank: org is named", {{"org", "\u3000"}, {"repoId", " "}}, blank("org")},
            {"blank repository id, by its field name", {{"repoId", "\t"}}, blank("repo_id")},
            {"negative id", {{"prId", -1}}, refusal},
            {"id past 32 bits", {{"prId", 4294967296LL}}, refusal},
            {"id as digits in a string", {{"prId", "7"}}, refusal},
            {"missing repository id", {{"repoId", nullptr}}, refusal},
        }},
        {"get_pull_request_fresh", pr, {
            {"blank org", {{"org", ""}}, blank("org")},
            {"blank repository id before a zero id", {{"repoId", " "}, {"prId", 0}}, blank("repo_id")},
            {"zero id", {{"prId", 0}}, zero("pr_id")},
        }},
        {"get_pull_request_files", pr, {
            {"blank org", {{"org", " "}}, blank("org")},
            {"blank repository id", {{"repoId", ""}}, blank("repo_id")},
            {"fractional id", {{"prId", 1.5}}, refusal},
        }},
        {"get_pull_request_diff", with({{"path", "src/app.ts"}}), {
            {"blank org", {{"org", " "}, {"path", " "}}, blank("org")},
            {"blank repository id", {{"repoId", " "}}, blank("repo_id")},
            {"blank path", {{"path", " \t "}}, blank("path")},
            {"missing path", {{"path", nullptr}}, refusal},
        }},
        {"list_pr_threads", pr, {
            {"blank org before a zero id", {{"org", " "}, {"prId", 0}}, blank("org")},
            {"empty repository id", {{"repoId", ""}}, blank("repo_id")},
            {"zero id", {{"prId", 0}}, zero("pr_id")},
            {"negative id", {{"prId", -1}}, refusal},
            {"fractional id", {{"prId", 1.5}}, refusal},
        }},
        {"comment_pull_request", with({{"content", "Looks good"}}), {
            {"blank org before an empty comment", {{"org", " "}, {"content", ""}}, blank("org")},
            {"blank repository id", {{"repoId", " "}}, blank("repo_id")},
            {"white space only", {{"content", " \t\r\n\u3000"}}, mapping + "코멘트가 비어 있습니다"},
            {"4,001 characters", {{"content", std::string(4001, 'x')}}, mapping + "코멘트는 최대 4,000자입니다"},
            {"4,001 Hangul syllables", {{"content", hangul(4001)}}, mapping + "코멘트는 최대 4,000자입니다"},
            {"content not text", {{"content", 5}}, refusal},
        }},
        {"reply_pr_thread", with({{"threadId", 3}, {"parentCommentId", 1}, {"content", "Done"}}), {
            {"blank org", {{"org", " "}, {"prId", 0}}, blank("org")},
            {"blank repository id", {{"repoId", " "}, {"threadId", 0}}, blank("repo_id")},
            {"zero pull request id", {{"prId", 0}, {"threadId", 0}}, zero("pr_id")},
            {"zero thread id before an empty reply", {{"threadId", 0}, {"content", " "}}, zero("thread_id")},
            {"zero parent comment id", {{"parentCommentId", 0}}, zero("parent_comment_id")},
            {"white space only", {{"content", "\n\n"}}, mapping + "코멘트가 비어 있습니다"},
            {"4,001 characters", {{"content", std::string(4001, 'y')}}, mapping + "코멘트는 최대 4,000자입니다"},
            {"missing parent comment id", {{"parentCommentId", nullptr}}, refusal},
        }},
        {"vote_pull_request", with({{"vote", "approved"}}), {
            {"blank org", {{"org", " "}}, blank("org")},
            {"blank repository id", {{"repoId", " "}}, blank("repo_id")},
            {"no word for withdrawing a vote", {{"vote", "no_vote"}}, refusal},
            {"a word in capitals", {{"vote", "APPROVED"}}, refusal},
        }},
        {"get_pr_completion_readiness",
         {{"org", "acme"}, {"project", "Web"}, {"repoId", "repo-1"}, {"prId", 7}, {"expectedSourceCommitId", "abc"}}, {
            {"blank org before a zero id", {{"org", " "}, {"prId", 0}}, blank("org")},
            {"blank project", {{"project", " "}}, blank("project")},
            {"blank repository id", {{"repoId", " "}}, blank("repo_id")},
            {"zero id", {{"prId", 0}, {"expectedSourceCommitId", " "}}, zero("pr_id")},
            {"blank commit id", {{"expectedSourceCommitId", "  "}}, blank("expected_source_commit_id")},
            {"missing project", {{"project", nullptr}}, refusal},
        }},
        {"complete_pull_request",
         with({{"options", {{"expectedSourceCommitId", full_commit}, {"mergeStrategy", "squash"},
                            {"deleteSourceBranch", true}, {"transitionWorkItems", false}}}}), {
            {"blank org", {{"org", " "}, {"prId", 0}}, blank("org")},
            {"blank repository id", {{"repoId", " "}}, blank("repo_id")},
            {"zero id before the commit id", {{"prId", 0}, {"options", {{"expectedSourceCommitId", ""}}}}, zero("pr_id")},
            {"empty commit id: named alone", {{"options", {{"expectedSourceCommitId", ""}}}}, mapping + "expected_source_commit_id"},
            {"39 digits", {{"options", {{"expectedSourceCommitId", std::string(39, 'a')}}}}, mapping + "expected_source_commit_id"},
            {"41 digits", {{"options", {{"expectedSourceCommitId", std::string(41, 'a')}}}}, mapping + "expected_source_commit_id"},
            {"a letter past f", {{"options", {{"expectedSourceCommitId", std::string(39, 'a') + "g"}}}}, mapping + "expected_source_commit_id"},
            {"a strategy outside the four", {{"options", {{"mergeStrategy", "fast_forward"}}}}, refusal},
            {"a missing option", {{"options", {{"transitionWorkItems", nullptr}}}}, refusal},
            {"an unknown option", {{"options", {{"bypassPolicy", true}}}}, refusal},
        }},
        {"get_pr_review_progress", progress, {
            {"blank org", {{"org", " "}}, mapping + "org 값이 비어 있습니다"},
            {"blank project", {{"project", ""}}, mapping + "project 값이 비어 있습니다"},
            {"blank repository id before a zero id", {{"repoId", " "}, {"prId", 0}}, mapping + "repo_id 값이 비어 있습니다"},
            {"zero pull request id", {{"prId", 0}}, mapping + "pr_id 또는 iteration_id가 0입니다"},
            {"zero iteration id", {{"iterationId", 0}}, mapping + "pr_id 또는 iteration_id가 0입니다"},
            {"negative id", {{"prId", -1}}, refusal},
            {"iteration past 32 bits", {{"iterationId", 4294967296LL}}, refusal},
        }},
        {"set_pr_review_progress", progress_paths, {
            {"the key before the paths", {{"repoId", " "}, {"viewedPaths", paths(501)}}, mapping + "repo_id 값이 비어 있습니다"},
            {"zero iteration id before a blank path", {{"iterationId", 0}, {"viewedPaths", {" "}}}, mapping + "pr_id 또는 iteration_id가 0입니다"},
            {"501 paths", {{"viewedPaths", paths(501)}}, mapping + "viewed_paths는 최대 500개입니다"},
            {"501 times the same path", {{"viewedPaths", std::vector<std::string>(501, "a")}}, mapping + "viewed_paths는 최대 500개입니다"},
            {"a blank path", {{"viewedPaths", {"a", " "}}}, mapping + "viewed_path가 비어 있거나 너무 깁니다"},
            {"4,097 bytes", {{"viewedPaths", {std::string(4097, 'p')}}}, mapping + "viewed_path가 비어 있거나 너무 깁니다"},
            {"1,366 Hangul syllables: 4,098 bytes", {{"viewedPaths", {hangul(1366)}}}, mapping + "viewed_path가 비어 있거나 너무 깁니다"},
            {"paths not strings", {{"viewedPaths", {1, 2}}}, refusal},
        }},
    };

    for (auto const& table : tables) {
        // One rig serves all rows of a command, so the request count after the loop covers every
        // one of them.
        ReviewRig rig;
        for (auto const& row : table.rows) {
            SCOPED_TRACE(std::string(table.command) + ": " + row.what);
            nlohmann::json args = table.valid;
            // The patch goes into nested objects: a row that changes only mergeStrategy keeps the
            // other options valid. An array such as viewedPaths is replaced whole, and a null
            // inside options removes just that option.
            args.merge_patch(row.changes);
            auto const outcome = rig.run(table.command, args);
            // If a row passes the checks, this leaves the whole test, since there is no error to
            // read below; the later rows and commands then do not run.
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome_message(outcome), row.expected);
            // Refusals carry another kind of error, so the code is compared just for the rows that
            // expect a message.
            if (row.expected != refusal) {
                EXPECT_EQ(outcome_code(outcome), "MAPPING_FAILED");
            }
        }
        SCOPED_TRACE(table.command);
        EXPECT_TRUE(rig.requests().empty());
    }
}

// The checks that do not fail: values that pass go on as received.
TEST(PrReviewChecks, WhatPassesTheChecksReachesTheServiceUntrimmed)
{
    // The scripted answers are used up in the order they are given, so each command's answers are
    // queued right before its run.
    ReviewRig rig;
    // Pull request id 0 passes here, though get_pull_request_fresh refuses it in the table above.
    // Not every command has the zero check.
    rig.answer(ado::testing::pr_entry(0, " repo-1"));
    ASSERT_TRUE(rig.run("get_pull_request", {{"org", " acme "}, {"repoId", " repo-1"}, {"prId", 0}}));

    // The file list takes two requests: the iterations first, then the changes of the one chosen,
    // here iteration 1.
    rig.answer({{"value", {{{"id", 1}}}}});
    rig.answer({{"changeEntries", nlohmann::json::array()}});
    ASSERT_TRUE(rig.run("get_pull_request_files", {{"org", "acme"}, {"repoId", "repo-1"}, {"prId", 0}}));

    // A status alone is enough; the comment command needs nothing from the answer's body.
    rig.answer_status(200);
    ASSERT_TRUE(rig.run("comment_pull_request", {{"org", "acme"}, {"repoId", "repo-1"}, {"prId", 0}, {"content", "hi"}}));

    // The vote has to know who is voting, so the profile is fetched first and its id "me" ends the
    // vote's address.
    rig.answer(ado::testing::profile("me"));
    rig.answer_status(200);
    ASSERT_TRUE(rig.run("vote_pull_request", {{"org", "acme"}, {"repoId", "repo-1"}, {"prId", 0}, {"vote", "rejected"}}));

    // Four commands make six requests. The blanks around the organisation and before the
    // repository id arrive as %20, which proves that the checks look at trimmed text but pass the
    // original on.
    EXPECT_EQ(rig.urls(), (std::vector<std::string>{
                              org_api("%20acme%20/_apis/git/repositories/%20repo-1/pullRequests/0"),
                              org_api("acme/_apis/git/repositories/repo-1/pullRequests/0/iterations"),
                              org_api("acme/_apis/git/repositories/repo-1/pullRequests/0/iterations/1/changes"),
                              org_api("acme/_apis/git/repositories/repo-1/pullRequests/0/threads"),
                              ado::testing::profile_base() + "/_apis/profile/profiles/me?api-version=7.1",
                              org_api("acme/_apis/git/repositories/repo-1/pullRequests/0/reviewers/me"),
                          }));
}

} // namespace
} // namespace brinkel::testing
