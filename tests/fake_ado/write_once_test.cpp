// Every write against a fake that carries it out and then closes the connection unanswered:
// the service must see it once, and the answer must say that its outcome is open.

#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/usecase/pr_batch_service.hpp"
#include "infrastructure/ado/builds/ado_build_repository.hpp"
#include "infrastructure/ado/pull_requests/ado_pr_repository.hpp"
#include "infrastructure/ado/repositories/ado_pr_creation_repository.hpp"
#include "infrastructure/ado/work_item_repo/ado_work_item_repository.hpp"
#include "infrastructure/http/curl_transport.hpp"
#include "infrastructure/http/user_agent.hpp"
#include "tests/fake_ado/fake_ado_server.hpp"
#include "tests/support/doubles/fake_authorizer.hpp"
#include "tests/support/doubles/recording_sleeper.hpp"

namespace brinkel::fake_ado {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr char const* org = "contoso";
// Pull request creation takes only GUIDs for the project and the repository.
constexpr char const* project_id = "6d4e1f0a-0000-4000-8000-000000000001";
constexpr char const* creation_repo = "8a1c5e2b-0000-4000-8000-000000000002";
// Shared by the pull requests, the builds and the completion options below, so the commit that the
// completion names is the one the fixture's pull request carries.
std::string const source_commit = "0000000700000000000000000000000000000abc";

// The reviewer list starts empty, so a vote by u-mina found later can only come from a write of a
// case.
json pull_request(std::uint32_t id)
{
    return {{"pullRequestId", id},
            {"title", "PR " + std::to_string(id)},
            {"createdBy", {{"id", "u-jun"}, {"displayName", "Jun Seo"}}},
            {"sourceRefName", "refs/heads/feature/pr-" + std::to_string(id)},
            {"targetRefName", "refs/heads/main"},
            {"repository", {{"id", "repo-1"}}},
            {"reviewers", json::array()},
            {"mergeStatus", "succeeded"},
            {"lastMergeSourceCommit", {{"commitId", source_commit}}}};
}

json build_run(std::uint32_t id)
{
    return {{"id", id},
            {"buildNumber", "2024." + std::to_string(id)},
            {"status", "completed"},
            {"result", "failed"},
            {"sourceBranch", "refs/heads/main"},
            {"sourceVersion", source_commit},
            {"definition", {{"id", 3}, {"name", "ci"}}}};
}

// Starts at revision 1 in state New and without comments. The state update names revision 1 and
// its inspection expects 2, so an item serves one update and each round needs its own.
json work_item(std::uint32_t id)
{
    return {{"id", id},
            {"rev", 1},
            {"fields",
             {{"System.Title", "Item " + std::to_string(id)},
              {"System.WorkItemType", "Task"},
              {"System.State", "New"},
              {"System.ChangedDate", "2024-05-01T10:00:00Z"},
              {"System.CreatedDate", "2024-04-01T09:00:00Z"},
              {"System.TeamProject", "Web"}}},
            {"comments", json::array()}};
}

FakeAdoFixture fixture()
{
    FakeAdoFixture fixture;
    fixture.profile = {.id = "u-mina", .display_name = "Mina Park", .public_alias = std::nullopt};
    // The project has both a GUID and the name "Web": pull request creation addresses it by the
    // GUID, the other cases by the name.
    fixture.organizations = {{.id = "org-contoso", .name = org, .uri = std::nullopt, .projects = {{project_id, "Web"}}}};
    fixture.access_tokens = {"token-1"}; // what the test authorizer sends
    // Only the second repository asks for extra branches; the creation case works there, with
    // feature/0001 as its source in round 0 and feature/0002 in round 1.
    fixture.repositories = {{.id = "repo-1", .name = "storefront", .project = "Web"},
                            {.id = creation_repo, .name = "checkout", .project = "Web", .extra_branches = 4}};
    // The cases divide these among themselves: 1 takes comments, 2 replies, 3 the votes, 4 and 5
    // the batch approvals, 6 and 7 the completions. Number 8 is left for the test that only reads.
    for (std::uint32_t id = 1; id <= 8; ++id)
        fixture.pull_requests.push_back(pull_request(id));
    json runs = json::array();
    // Run 41 is requeued in both rounds, 42 and 43 are deleted in rounds 0 and 1, and 44 stays.
    // Since 44 is the highest id here, a larger one marks a run queued by a test.
    for (std::uint32_t id = 41; id <= 44; ++id)
        runs.push_back(build_run(id));
    fixture.extra = {
        {"builds", {{"definitions", {{{"id", 3}, {"name", "ci"}, {"path", "\\"}, {"queueStatus", "enabled"}}}}, {"runs", runs}}},
        {"workItems",
         {{"types",
           {{{"name", "Task"},
             {"color", "f6c760"},
             {"states",
              {{{"name", "New"}, {"color", "b2b2b2"}, {"category", "Proposed"}},
               {{"name", "Active"}, {"color", "007acc"}, {"category", "InProgress"}}}}}}},
          {"items", {work_item(5), work_item(6)}}}}};
    return fixture;
}

// One server and one transport for the binary: the service addresses are fixed at first use.
struct World {
    // Declared first and so destroyed last: the repositories and the transport go before the
    // server they talk to.
    FakeAdoServer server{fixture()};
    // Filled in the constructor body, because the environment has to be set before the transport
    // is made.
    std::shared_ptr<http::CurlTransport> transport;
    std::shared_ptr<testing::FakeAuthorizer> authorizer = std::make_shared<testing::FakeAuthorizer>();
    std::unique_ptr<ado::AdoPrRepository> prs;
    std::unique_ptr<ado::AdoBuildRepository> builds;
    std::unique_ptr<ado::AdoWorkItemRepository> work_items;
    std::unique_ptr<ado::AdoPrCreationRepository> creation;
    // The two scopes differ only in the project, which is a name here and the GUID in the next
    // one.
    RepositoryScopeDto scope{"u-mina", "org-contoso", org, "Web"};
    RepositoryScopeDto creation_scope{"u-mina", "org-contoso", org, project_id};

    // The order matters: the server listens first, then its addresses go into the environment, and
    // only then are the transport and the repositories made. The proxy variables, in both
    // spellings, keep a proxy set on the machine from taking the loopback requests.
    World()
    {
        server.start();
        ::setenv("BRINKEL_TEST_ENDPOINTS", server.endpoints_json().c_str(), 1);
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        transport = http::CurlTransport::create({.user_agent = http::brinkel_user_agent("test"), .total_timeout = 30s}).value();
        // All four repositories get this one config and with it the same transport, so the
        // connection that read_something parks is there for the write of any of them.
        ado::AdoClientConfig const config{transport, std::make_shared<RecordingSleeper>(), 3};
        prs = std::make_unique<ado::AdoPrRepository>(config, authorizer);
        builds = std::make_unique<ado::AdoBuildRepository>(config, authorizer);
        work_items = std::make_unique<ado::AdoWorkItemRepository>(config, authorizer, nullptr);
        creation = std::make_unique<ado::AdoPrCreationRepository>(config, authorizer);
    }

    // Leaves a kept-alive connection parked in the transport, the one a write would reuse.
    void read_something()
    {
        auto const read = transport->send(http::http_request(
            http::HttpMethod::get, server.base_url() + "/_apis/profile/profiles/me?api-version=7.1", "Bearer token-1"));
        // A fatal assertion leaves only this helper. The calling test records the failure and goes
        // on.
        ASSERT_TRUE(read) << read.error().text();
        ASSERT_EQ(read->status, 200);
    }
};

World& world()
{
    // Made on the first call and kept until the program ends. What one test writes therefore stays
    // visible to the tests that run after it.
    static World made;
    return made;
}

std::string code_of(AppError const& error) { return std::string(app_error_code(error)); }

// Turns answers of different result types into plain names, so that one table can hold the
// expected answer of each write as text.
template <typename T>
std::string answer_code(Result<T> const& answer)
{
    return answer ? "success" : code_of(answer.error());
}

// Counts exact matches over all threads. A write carried out twice gives 2, whether the repeat
// became a second comment in a thread or a thread of its own.
std::size_t comments_with(std::vector<PrThread> const& threads, std::string const& content)
{
    std::size_t found = 0;
    for (auto const& thread : threads)
        for (auto const& comment : thread.comments)
            found += comment.content == content ? 1 : 0;
    return found;
}

// Gives no value both when the read fails and when u-mina is not among the reviewers. The failed
// read is also recorded, with EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::optional<ReviewerVote> my_vote(World& w, std::uint32_t pr_id)
{
    auto const pr = w.prs->get_pull_request_fresh(org, "repo-1", pr_id);
    EXPECT_TRUE(pr) << pr.error().text();
    if (pr)
        for (auto const& reviewer : pr->reviewers)
            if (reviewer.id == "u-mina")
                return reviewer.vote;
    return std::nullopt;
}

struct WriteCase {
    char const* name;
    // Used twice: the fake drops the answer to a request that matches, and the test counts the
    // matching writes. The closing $ in most rows keeps longer paths out:
    // "/pullRequests/1/threads$" does not match a reply under that path.
    char const* lost_path; // the pattern of the one write the command sends
    // Sends the write in round 0 or 1 (each round its own target) and gives the answer's name.
    std::function<std::string(World&, int round)> write;
    char const* expected;
    // Looks, as the view's reload would, for the thing written: there, and once.
    std::function<void(World&, int round)> inspect;
};

// Gives "comment 0" in the first round and "comment 1" in the second, so the count in round 1 is
// not met by what round 0 left behind.
std::string text_for(char const* what, int round) { return std::string(what) + " " + std::to_string(round); }

// The table runs twice against the same server, so round 1 meets everything round 0 changed. A row
// keeps the rounds apart by its own target, text or vote, or by a count that grows with the round.
// A new row needs the same, and a target that no other row changes.
std::vector<WriteCase> const& write_cases()
{
    static std::vector<WriteCase> const cases{
        {"comment_pull_request", "/pullRequests/1/threads$",
         [](World& w, int round) { return answer_code(w.prs->create_thread(org, "repo-1", 1, text_for("comment", round))); },
         "WRITE_OUTCOME_UNKNOWN",
         [](World& w, int round) {
             auto const threads = w.prs->list_threads(org, "repo-1", 1);
             ASSERT_TRUE(threads) << threads.error().text();
             EXPECT_EQ(comments_with(*threads, text_for("comment", round)), 1U);
         }},
        {"reply_pr_thread", "/threads/1/comments$",
         [](World& w, int round) {
             // Both rounds reply in thread 1 of pull request 2, so only the text tells the two
             // replies apart.
             return answer_code(w.prs->reply_to_thread(org, "repo-1", 2, 1, 1, text_for("reply", round)));
         },
         "WRITE_OUTCOME_UNKNOWN",
         [](World& w, int round) {
             auto const threads = w.prs->list_threads(org, "repo-1", 2);
             ASSERT_TRUE(threads) << threads.error().text();
             EXPECT_EQ(comments_with(*threads, text_for("reply", round)), 1U);
         }},
        {"vote_pull_request", "/pullRequests/3/reviewers/",
         [](World& w, int round) {
             // Both rounds vote on pull request 3. The votes differ, so the one left by round 0
             // cannot pass for the one sent in round 1.
             auto const vote = round == 0 ? ReviewerVote::waiting_for_author : ReviewerVote::rejected;
             return answer_code(w.prs->vote_pull_request(org, "repo-1", 3, vote));
         },
         "WRITE_OUTCOME_UNKNOWN",
         [](World& w, int round) {
             EXPECT_EQ(my_vote(w, 3), round == 0 ? ReviewerVote::waiting_for_author : ReviewerVote::rejected);
         }},
        {"batch approval vote", "/reviewers/",
         [](World& w, int round) {
             // The approval is the same in both rounds, so each needs a pull request without a
             // vote: 4, then 5.
             std::uint32_t const pr_id = 4 + static_cast<std::uint32_t>(round);
             // The approval needs the reviewer and the pull request first. A failure in either
             // step returns its own code, which then shows up as the mismatch.
             auto const reviewer = w.prs->resolve_reviewer("u-mina", org, "Web");
             if (!reviewer)
                 return code_of(reviewer.error());
             auto const pr = w.prs->get_pull_request_for_batch(*reviewer, "repo-1", pr_id);
             if (!pr)
                 return code_of(pr.error());
             auto const approved = w.prs->approve_pull_request(*reviewer, *pr);
             if (approved)
                 return std::string("success");
             // The error goes through the batch service's own bookkeeping, so the row checks the
             // status a batch item would end with and not just the error code.
             BatchApprovalItem item;
             batch_item_record_failure(item, approved.error(), true);
             return item.status == BatchItemStatus::needs_verification ? std::string("needs_verification")
                                                                       : code_of(approved.error());
         },
         "needs_verification",
         [](World& w, int round) { EXPECT_EQ(my_vote(w, 4 + static_cast<std::uint32_t>(round)), ReviewerVote::approved); }},
        {"complete_pull_request", "/pullRequests/[67]$",
         [](World& w, int round) {
             // A completed pull request cannot show a second completion, so the rounds take 6 and
             // 7, which is why the pattern ends in [67].
             CompletionOptions const options{source_commit, MergeStrategy::squash, false, false};
             return answer_code(w.prs->complete_pull_request(org, "repo-1", 6 + static_cast<std::uint32_t>(round), options));
         },
         "PR_COMPLETE_UNKNOWN",
         [](World& w, int round) {
             // The status tells only that the completion happened. That it was sent once rests on
             // the count of writes in the test body.
             auto const pr = w.prs->get_pull_request_fresh(org, "repo-1", 6 + static_cast<std::uint32_t>(round));
             ASSERT_TRUE(pr) << pr.error().text();
             EXPECT_EQ(pr->status, PrStatus::completed);
         }},
        {"create_pull_request", "/pullrequests$",
         [](World& w, int round) {
             auto const context = w.creation->load_repository(w.creation_scope, creation_repo);
             if (!context)
                 return code_of(context.error());
             PrCreationRequest const request{"refs/heads/feature/000" + std::to_string(round + 1), "refs/heads/main",
                                             "Created once", ""};
             // The outcome is a variant, not a result with an error code, so its alternatives are
             // named by hand. A created one carries its number, to make a wrong answer readable in
             // the failure.
             auto const outcome = w.creation->create_pull_request(*context, request);
             if (std::holds_alternative<PrCreationUnknown>(outcome))
                 return std::string("unknown");
             if (auto const* created = std::get_if<PrCreationCreated>(&outcome))
                 return "created #" + std::to_string(created->pr.pr_id);
             return std::string("not created");
         },
         "unknown",
         [](World& w, int round) {
             auto const context = w.creation->load_repository(w.creation_scope, creation_repo);
             ASSERT_TRUE(context) << context.error().text();
             // Looks by source and target branch. The source differs per round, so a size of 1
             // means one pull request from this round's write, and a repeated creation would show
             // as 2.
             auto const found = w.creation->list_active_pull_requests_for_refs(
                 *context, "refs/heads/feature/000" + std::to_string(round + 1), "refs/heads/main");
             ASSERT_TRUE(found) << found.error().text();
             EXPECT_EQ(found->size(), 1U);
         }},
        {"requeue_build", "/_apis/build/builds$",
         [](World& w, int) { return answer_code(w.builds->requeue_build(org, "Web", 41)); },
         "WRITE_OUTCOME_UNKNOWN",
         [](World& w, int round) {
             auto const runs = w.builds->list_builds(org, "Web", std::nullopt);
             ASSERT_TRUE(runs) << runs.error().text();
             // Four runs of the fixture, one deleted per round by the case below, one queued per round here.
             std::size_t queued = 0;
             // The deleted runs 42 and 43 lie below the limit and do not disturb this count: it is
             // 1 after round 0 and 2 after round 1.
             for (auto const& run : *runs)
                 queued += run.id > 44 ? 1 : 0;
             EXPECT_EQ(queued, static_cast<std::size_t>(round) + 1);
         }},
        {"delete_build", "/_apis/build/builds/4[23]$",
         [](World& w, int round) {
             return answer_code(w.builds->delete_build(org, "Web", 42 + static_cast<std::uint32_t>(round)));
         },
         "WRITE_OUTCOME_UNKNOWN",
         [](World& w, int round) {
             auto const run = w.builds->get_build(org, "Web", 42 + static_cast<std::uint32_t>(round));
             ASSERT_FALSE(run);
             // The kind is checked as well, so a read that fails for another reason does not count
             // as a deletion.
             EXPECT_EQ(run.error().kind(), AppErrorKind::ado_not_found);
         }},
        {"update_work_item_state", "/workitems/\\d+$",
         [](World& w, int round) {
             return answer_code(w.work_items->update_work_item_state(w.scope, 5 + static_cast<std::uint32_t>(round), 1, "Active"));
         },
         "WRITE_OUTCOME_UNKNOWN",
         [](World& w, int round) {
             auto const item = w.work_items->get_work_item(w.scope, 5 + static_cast<std::uint32_t>(round));
             ASSERT_TRUE(item) << item.error().text();
             EXPECT_EQ(item->summary.state, "Active");
             EXPECT_EQ(item->summary.rev, 2U); // changed once
         }},
        {"add_work_item_comment", "/workItems/5/comments$",
         [](World& w, int round) {
             return answer_code(w.work_items->add_work_item_comment(w.scope, 5, text_for("note", round)));
         },
         "WORK_ITEM_COMMENT_OUTCOME_UNKNOWN",
         [](World& w, int round) {
             auto const page = w.work_items->list_work_item_comments(w.scope, 5, std::nullopt);
             ASSERT_TRUE(page) << page.error().text();
             std::size_t found = 0;
             // The comment's text is held as HTML, so this looks for the note inside it instead of
             // comparing the whole.
             for (auto const& comment : page->comments)
                 found += comment.text_html.find(text_for("note", round)) != std::string::npos ? 1 : 0;
             EXPECT_EQ(found, 1U);
         }},
    };
    return cases;
}

struct Switch {
    char const* name;
    LostAnswerConnection connection;
};

// Runs the table once per kind of connection. A case passes when three views agree: the fake
// logged one matching write, the caller got the name for an open outcome, and a later read finds
// the change.
TEST(WriteOnce, EveryWriteReachesTheServiceOnceAndAnUnansweredOneSaysItsOutcomeIsOpen)
{
    World& w = world();
    // Grows only after a whole pass over the table: 0 for kept-alive, 1 for fresh.
    int round = 0;
    for (Switch const mode : {Switch{"kept-alive", LostAnswerConnection::kept_alive},
                              Switch{"fresh", LostAnswerConnection::fresh}}) {
        for (auto const& write_case : write_cases()) {
            SCOPED_TRACE(std::string(write_case.name) + " on a " + mode.name + " connection");
            // Switched first: in the fresh mode the read's connection closes after its answer.
            w.server.set_lost_answer(write_case.lost_path, mode.connection);
            w.read_something();
            // Drops the read above from the log, which then holds just what the command itself
            // sends.
            w.server.clear_requests();
            std::string const answer = write_case.write(w, round);
            // Switched off before the inspection, so that its requests are answered normally.
            w.server.clear_lost_answer();

            // Case is ignored because the spelling of the paths varies, as in
            // "/pullRequests/1/threads$" and "/pullrequests$".
            std::regex const lost(write_case.lost_path, std::regex::icase);
            std::size_t sent = 0;
            // A write sent again after the lost answer would bring this to 2, even if the service
            // ended in the same state, as it does after a repeated vote.
            for (auto const& write : w.server.writes())
                sent += std::regex_search(write.path, lost) ? 1 : 0;
            EXPECT_EQ(sent, 1U);
            EXPECT_EQ(answer, write_case.expected);
            // A fatal assertion in an inspection ends only that function, so the remaining cases
            // still run.
            write_case.inspect(w, round);
        }
        ++round;
    }
}

// The counterpart to the writes: whatever care those take with connections, plain reads must go on
// sharing one.
TEST(WriteOnce, ReadsKeepTheirConnection)
{
    World& w = world();
    w.read_something();
    w.server.clear_requests();
    for (int i = 0; i < 10; ++i) {
        auto const threads = w.prs->list_threads(org, "repo-1", 8);
        ASSERT_TRUE(threads) << threads.error().text();
        auto const runs = w.builds->list_builds(org, "Web", std::nullopt);
        ASSERT_TRUE(runs) << runs.error().text();
    }
    // Ten passes of two reads make 20 requests. The exact number also shows that no read was
    // repeated or left out.
    EXPECT_EQ(w.server.requests().size(), 20U);
    EXPECT_EQ(w.server.connections(), 1U);
}

// Uses a transport of its own and not the shared world, since no server takes part.
TEST(WriteOnce, AWriteThatNeverLeftIsOffline)
{
    // A port nothing listens on: the connection is refused before a byte of the request is sent.
    auto transport = http::CurlTransport::create({.user_agent = "test", .total_timeout = 5s}).value();
    auto request = http::http_request(http::HttpMethod::post, "http://127.0.0.1:9/_apis/x", "Bearer token-1");
    // Marks the request as one that must not be sent twice. The refused connection proves that it
    // never arrived, so the answer is a plain offline error and not an open outcome.
    request.delivery = http::Delivery::at_most_once;
    auto const sent = transport->send(request);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().kind(), AppErrorKind::network_offline);
}

} // namespace
} // namespace brinkel::fake_ado
