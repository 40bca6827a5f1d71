/*
 * Drives the pull request repository through a curl transport against a fake server on the
 * loopback address, in one long test. The steps share the server's state and build on each other:
 * reading the review, writing to threads, voting, completing, then comparing the server's log of
 * writes. Counts and log entries therefore depend on the steps before them, and a new write in the
 * middle changes the expected values further down. A plain HTTP client reads the log and sets
 * switches through the fake's own routes.
 */
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "infrastructure/http/curl_transport.hpp"
#include "infrastructure/http/user_agent.hpp"
#include "tests/fake_ado/fake_ado_server.hpp"
#include "tests/infrastructure/ado_pr/ado_pr_test_support.hpp"

namespace brinkel::fake_ado {
namespace {

using namespace std::chrono_literals;

// The fixture serves this id and the test hands it back on completion. Using one constant for both
// makes a refusal for a changed source come only from the id that the test alters on purpose.
std::string const source_commit = "0000000700000000000000000000000000000abc";

// The reviewers start empty, so the one found after the vote must come from that vote. The
// creator's id differs from the profile's in review_fixture, which keeps author and voter apart.
nlohmann::json pull_request(std::uint32_t id)
{
    return {{"pullRequestId", id},
            {"title", "Discounts in the cart"},
            {"createdBy", {{"id", "u-jun"}, {"displayName", "Jun Seo"}}},
            {"sourceRefName", "refs/heads/feature/discounts"},
            {"targetRefName", "refs/heads/main"},
            {"repository", {{"id", "repo-1"}}},
            {"reviewers", nlohmann::json::array()},
            {"mergeStatus", "succeeded"},
            {"lastMergeSourceCommit", {{"commitId", source_commit}}}};
}

// Pull request 7 goes through the whole test. Number 8 is there for the merge conflict, so that
// this refusal does not get in the way of completing 7.
FakeAdoFixture review_fixture()
{
    FakeAdoFixture fixture;
    fixture.profile = {.id = "u-mina", .display_name = "Mina Park", .public_alias = std::nullopt};
    fixture.organizations = {{.id = "org-contoso", .name = "contoso", .uri = std::nullopt, .projects = {{"proj-web", "Web"}}}};
    fixture.access_tokens = {"token-1"}; // what the test authorizer sends
    fixture.repositories = {{"repo-1", "storefront", "Web"}};
    fixture.pull_requests = {pull_request(7), pull_request(8)};
    return fixture;
}

// Flattens the hunks into one word per line, in order and with repeats. The word is looked up by
// the enum's numeric value, so the word table must follow the order of DiffLineKind.
std::vector<std::string> kinds_of(FileDiff const& diff)
{
    std::vector<std::string> kinds;
    for (auto const& hunk : diff.hunks)
        for (auto const& line : hunk.lines)
            kinds.emplace_back(json::EnumTraits<DiffLineKind>::words.at(static_cast<std::size_t>(line.kind)));
    return kinds;
}

bool has(std::vector<std::string> const& kinds, std::string const& kind)
{
    return std::ranges::find(kinds, kind) != kinds.end();
}

TEST(FakeReview, ThePullRequestRepositoryReviewsAndCompletesAgainstTheFake)
{
    FakeAdoServer server(review_fixture());
    // The endpoints are read from the running server and put into the environment before the
    // transport and the repository exist. The proxy exceptions keep a proxy set on the machine
    // from catching the loopback requests; both spellings are set because programs differ in which
    // one they read.
    server.start();
    ::setenv("BRINKEL_TEST_ENDPOINTS", server.endpoints_json().c_str(), 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    auto transport = http::CurlTransport::create({.user_agent = http::brinkel_user_agent("test"), .total_timeout = 30s});
    ASSERT_TRUE(transport) << transport.error().text();
    // The transport is moved into the repository, so the local variable must not be used for
    // requests after this.
    ado::AdoPrRepository repo({std::move(*transport), std::make_shared<RecordingSleeper>(), 3},
                              std::make_shared<ado::testing::FakeAuthorizer>());

    auto const detail = repo.get_pull_request("contoso", "repo-1", 7);
    ASSERT_TRUE(detail) << detail.error().text();
    // The JSON of the pull request names just the repository id. Web is the project that the
    // fixture gives for repo-1.
    EXPECT_EQ(detail->project, "Web");
    EXPECT_EQ(detail->source_commit_id, source_commit);

    auto const files = repo.list_changed_files("contoso", "repo-1", 7);
    ASSERT_TRUE(files) << files.error().text();
    // These values match default_review: two iterations and four files, with the cart first. The
    // data has its paths with a leading slash, and the repository returns them without it.
    EXPECT_EQ(files->iteration_id, 2U);
    ASSERT_EQ(files->files.size(), 4U);
    EXPECT_EQ(files->files[0].path, "src/checkout/cart.ts");

    // An edit adds and deletes lines; an added file only adds, a deleted one only deletes.
    struct Row {
        char const* path;
        bool added;
        bool deleted;
    };
    for (auto const& row : {Row{"src/checkout/cart.ts", true, true}, Row{"src/checkout/payment/card_form.tsx", true, false},
                            Row{"docs/legacy/checkout.md", false, true}}) {
        // The trace adds the path to a failure message, which would otherwise not tell which row
        // of the loop failed.
        SCOPED_TRACE(row.path);
        auto const diff = repo.get_file_diff("contoso", "repo-1", 7, row.path);
        ASSERT_TRUE(diff) << diff.error().text();
        auto const kinds = kinds_of(*diff);
        EXPECT_EQ(has(kinds, "added"), row.added);
        EXPECT_EQ(has(kinds, "deleted"), row.deleted);
    }

    // The sample review starts with two threads holding two and one comments. The first call adds
    // a third thread with one comment, the second a reply to comment 2 of thread 1. The third
    // names a thread that does not exist and must add nothing, though the log checked below still
    // lists it.
    ASSERT_TRUE(repo.create_thread("contoso", "repo-1", 7, "Please add a test for the discount."));
    ASSERT_TRUE(repo.reply_to_thread("contoso", "repo-1", 7, 1, 2, "Done in the last push."));
    EXPECT_EQ(repo.reply_to_thread("contoso", "repo-1", 7, 9, 1, "no such thread").error().kind(), AppErrorKind::ado_not_found);
    auto const threads = repo.list_threads("contoso", "repo-1", 7);
    ASSERT_TRUE(threads) << threads.error().text();
    ASSERT_EQ(threads->size(), 3U);
    std::size_t comments = 0;
    for (auto const& thread : *threads)
        comments += thread.comments.size();
    // Three comments from the sample, one from the new thread and one reply make five; the refused
    // reply does not count.
    EXPECT_EQ(comments, 5U);

    // The fake keeps the text it wrote for each list entry: a vote must drop it, or the next list
    // would still show the reviewers from before.
    auto const seven_in_list = [&] {
        // ASSERT macros return without a value and so cannot be used in a lambda that returns one.
        // The checks here record the failure and hand back an empty PullRequest, which keeps the
        // code from dereferencing a failed result or the end iterator.
        auto const listed = repo.list_pull_requests("contoso", "Web", PrListFilter::all);
        EXPECT_TRUE(listed) << listed.error().text();
        if (!listed)
            return PullRequest{};
        auto const found = std::ranges::find_if(*listed, [](auto const& pr) { return pr.id == 7; });
        EXPECT_NE(found, listed->end());
        return found == listed->end() ? PullRequest{} : *found;
    };
    // Listing before the vote matters beyond the check itself: it makes the fake write the list
    // text that the vote then has to drop. Without this call the second listing could not show a
    // stale entry.
    EXPECT_TRUE(seven_in_list().reviewers.empty());
    ASSERT_TRUE(repo.vote_pull_request("contoso", "repo-1", 7, ReviewerVote::waiting_for_author));
    auto const voted = repo.get_pull_request_fresh("contoso", "repo-1", 7);
    ASSERT_TRUE(voted);
    ASSERT_EQ(voted->reviewers.size(), 1U);
    // The vote call names no user; the reviewer's id is that of the fixture's profile.
    EXPECT_EQ(voted->reviewers[0].id, "u-mina");
    EXPECT_EQ(voted->reviewers[0].vote, ReviewerVote::waiting_for_author);
    auto const listed_after_vote = seven_in_list();
    ASSERT_EQ(listed_after_vote.reviewers.size(), 1U);
    EXPECT_EQ(listed_after_vote.reviewers[0].vote, ReviewerVote::waiting_for_author);

    auto const readiness = repo.get_completion_readiness("contoso", "Web", "repo-1", 7, source_commit);
    ASSERT_TRUE(readiness) << readiness.error().text();
    EXPECT_EQ(readiness->state, CompletionReadinessState::ready);

    CompletionOptions options{source_commit, MergeStrategy::squash, true, false};
    // The conflict is set for 8 alone, so 7 can still be completed below.
    server.set_completion_conflict(8, true);
    EXPECT_EQ(repo.complete_pull_request("contoso", "repo-1", 8, options).error().kind(), AppErrorKind::pr_merge_conflict);
    // A copy that differs only in the commit id. The refusal must leave the pull request open,
    // because the next call completes the same one with the right id.
    CompletionOptions stale = options;
    stale.expected_source_commit_id = std::string(40, 'e');
    EXPECT_EQ(repo.complete_pull_request("contoso", "repo-1", 7, stale).error().kind(), AppErrorKind::pr_source_changed);
    auto const completed = repo.complete_pull_request("contoso", "repo-1", 7, options);
    ASSERT_TRUE(completed) << completed.error().text();
    EXPECT_TRUE(completed->completed);
    EXPECT_EQ(completed->status, PrStatus::completed);
    ASSERT_TRUE(completed->merge_commit_id);

    // The write log, as the browser tests read it.
    httplib::Client client("127.0.0.1", server.port());
    auto const log = client.Get("/_fake/writes");
    ASSERT_TRUE(log);
    auto const writes = nlohmann::json::parse(log->body);
    std::vector<std::string> methods;
    for (auto const& write : writes)
        methods.push_back(write["method"].get<std::string>() + " " + write["path"].get<std::string>());
    std::string const pr7 = "/contoso/_apis/git/repositories/repo-1/pullRequests/7";
    std::string const pr8 = "/contoso/_apis/git/repositories/repo-1/pullRequests/8";
    // The log keeps the order of the requests and includes refused ones: the reply to thread 9,
    // the conflict on 8 and the stale attempt on 7. Each of these appears once, so a retry by the
    // repository would show up as an extra entry.
    EXPECT_EQ(methods, (std::vector<std::string>{
                           "POST " + pr7 + "/threads", "POST " + pr7 + "/threads/1/comments",
                           "POST " + pr7 + "/threads/9/comments", "PUT " + pr7 + "/reviewers/u-mina",
                           "PATCH " + pr8, "PATCH " + pr7, "PATCH " + pr7}));
    EXPECT_EQ(writes.back()["body"]["completionOptions"]["mergeStrategy"], "squash");
    EXPECT_EQ(writes.back()["body"]["lastMergeSourceCommit"]["commitId"], source_commit);

    // The body gives an id but no value for the switch, and the route must refuse it.
    auto const bad_switch = client.Post("/_fake/completion-conflicts", R"({"pullRequestId":7})", "application/json");
    ASSERT_TRUE(bad_switch);
    EXPECT_EQ(bad_switch->status, 400);

    // A failing vote is recorded all the same, and sent once: no retry after the server's 500.
    ASSERT_TRUE(client.Delete("/_fake/writes"));
    auto const fail_switch = client.Post("/_fake/vote-failures", R"({"pullRequestId":7,"fail":true})", "application/json");
    ASSERT_TRUE(fail_switch);
    EXPECT_EQ(fail_switch->status, 204);
    EXPECT_EQ(repo.vote_pull_request("contoso", "repo-1", 7, ReviewerVote::approved).error().kind(),
              AppErrorKind::ado_server_error);
    auto const approved = repo.get_pull_request_fresh("contoso", "repo-1", 7);
    ASSERT_TRUE(approved);
    // The reviewer still had waiting_for_author from the earlier vote, so approved here proves
    // that the failed request was recorded.
    EXPECT_EQ(approved->reviewers.at(0).vote, ReviewerVote::approved);
    auto const logged = server.writes();
    ASSERT_EQ(logged.size(), 1U);
    EXPECT_EQ(logged.front().method, "PUT");
    EXPECT_EQ(logged.front().path, "/contoso/_apis/git/repositories/repo-1/pullRequests/7/reviewers/u-mina");
    server.set_vote_failure(7, false);
    EXPECT_TRUE(repo.vote_pull_request("contoso", "repo-1", 7, ReviewerVote::no_vote));
    // The log holds at least the failed vote at this point, so the empty result below shows that
    // the delete clears it. The assertion on the call itself checks that an answer came, not its
    // status.
    ASSERT_TRUE(client.Delete("/_fake/writes"));
    EXPECT_TRUE(server.writes().empty());
}

} // namespace
} // namespace brinkel::fake_ado
