/*
 * Runs an AdoPrRepository against scripted answers and checks the requests it sends: address,
 * method, body, number of sends and the delivery mark given to the transport. Two tables of cases
 * drive most of this. Each row queues its answers in a new Rig, makes its call and then compares
 * what the Rig recorded with the expected values, by position where addresses are compared.
 * Because the position counts, the profile read that comes before a vote or a per-user list is
 * part of the expected sequence.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/infrastructure/ado_pr/ado_pr_test_support.hpp"

namespace brinkel::ado {
namespace {

using testing::org_base;
using testing::pr_entry;
using testing::profile;
using testing::profile_base;
using testing::Rig;

// One row of the address table. The answers must be queued in the order the call asks for them,
// and the expected requests are compared in that same order. In these rows both lists have the
// same length.
struct FormCase {
    char const* name;
    std::vector<nlohmann::json> answers;
    std::function<bool(AdoPrRepository&)> call; // true when the call succeeded
    std::vector<std::pair<http::HttpMethod, std::string>> expected;
};

// Takes a path that is already encoded and appends it unchanged. The version joins with "&" when
// the path has a query and with "?" when it has none, so "x?a=1" ends in "?a=1&api-version=7.1"
// and "x" in "?api-version=7.1".
std::string api(std::string const& path) { return org_base() + path + (path.find('?') == std::string::npos ? "?" : "&") + "api-version=7.1"; }

// The profile is read from a different base address than the pull requests, so api() can't build
// this one.
std::string me() { return profile_base() + "/_apis/profile/profiles/me?api-version=7.1"; }

TEST(AdoPrRequestForms, EveryOperationSendsItsAddress)
{
    using M = http::HttpMethod;
    nlohmann::json const empty_list = {{"value", nlohmann::json::array()}};
    nlohmann::json const ok = nlohmann::json::object();
    // Per-user rows start with a profile answer, since the user's id goes into the following
    // address. With only an id, "u-1" is used; with a public alias too, "alias-9" wins. The id is
    // encoded like other path texts: the vote row turns "u 1" into "u%201".
    std::vector<FormCase> const cases = {
        {"all active: one criterion, no profile", {empty_list},
         [](auto& repo) { return repo.list_pull_requests("acme", "Web", PrListFilter::all).has_value(); },
         {{M::get, api("acme/Web/_apis/git/pullrequests?searchCriteria.status=active")}}},
        {"assigned: the user as reviewer, no status", {profile("u-1"), empty_list},
         [](auto& repo) { return repo.list_pull_requests("acme", "Web", PrListFilter::assigned).has_value(); },
         {{M::get, me()}, {M::get, api("acme/Web/_apis/git/pullrequests?searchCriteria.reviewerId=u-1")}}},
        {"created: the user as creator, by the public alias", {profile("u-1", "alias-9"), empty_list},
         [](auto& repo) { return repo.list_pull_requests("acme", "Web", PrListFilter::created).has_value(); },
         {{M::get, me()}, {M::get, api("acme/Web/_apis/git/pullrequests?searchCriteria.creatorId=alias-9")}}},
        {"refresh is a plain list", {empty_list},
         [](auto& repo) { return repo.refresh_pull_requests("acme", "Web", PrListFilter::all).has_value(); },
         {{M::get, api("acme/Web/_apis/git/pullrequests?searchCriteria.status=active")}}},
        {"path texts are percent-encoded", {empty_list, pr_entry(7, "r#1")},
         [](auto& repo) {
             // The && stops at the first failed call, so a failure here also shows up below as a
             // missing request.
             return repo.list_pull_requests("my org", "a/b", PrListFilter::all).has_value()
                    && repo.get_pull_request("my org", "r#1", 7).has_value();
         },
         {{M::get, api("my%20org/a%2Fb/_apis/git/pullrequests?searchCriteria.status=active")},
          {M::get, api("my%20org/_apis/git/repositories/r%231/pullRequests/7")}}},
        {"dot segments are encoded whole", {empty_list, empty_list, pr_entry(7, "..")},
         [](auto& repo) {
             // A plain "." or ".." segment can be resolved away by URL handling, which would
             // change the address, so the dots become %2E. Input that already looks encoded is
             // taken literally: its percent sign becomes %25, so "%2e" is sent as "%252e" and not
             // as a dot.
             return repo.list_pull_requests(".", "..", PrListFilter::all).has_value()
                    && repo.list_pull_requests("%2e", "%2E%2e", PrListFilter::all).has_value()
                    && repo.get_pull_request(".", "..", 7).has_value();
         },
         {{M::get, api("%2E/%2E%2E/_apis/git/pullrequests?searchCriteria.status=active")},
          {M::get, api("%252e/%252E%252e/_apis/git/pullrequests?searchCriteria.status=active")},
          {M::get, api("%2E/_apis/git/repositories/%2E%2E/pullRequests/7")}}},
        {"detail and fresh detail send the same", {pr_entry(7), pr_entry(7)},
         [](auto& repo) {
             return repo.get_pull_request("acme", "repo-1", 7).has_value()
                    && repo.get_pull_request_fresh("acme", "repo-1", 7).has_value();
         },
         {{M::get, api("acme/_apis/git/repositories/repo-1/pullRequests/7")},
          {M::get, api("acme/_apis/git/repositories/repo-1/pullRequests/7")}}},
        {"repository page: form-encoded query", {profile("u-1"), empty_list},
         [](auto& repo) {
             // The expected address is written out without api() because the version comes first
             // here. The dollar signs of top and skip are encoded as %24, and the assigned filter
             // keeps status=active, which the project-wide assigned list leaves out.
             return repo.list_repository_pull_requests("acme", "Web", "repo-1", PrListFilter::assigned).has_value();
         },
         {{M::get, me()},
          {M::get, org_base() + "acme/Web/_apis/git/repositories/repo-1/pullrequests?api-version=7.1"
                       "&searchCriteria.status=active&%24top=100&%24skip=0&searchCriteria.reviewerId=u-1"}}},
        {"vote to the user's reviewer entry", {profile("u 1"), ok},
         [](auto& repo) { return repo.vote_pull_request("acme", "repo-1", 7, ReviewerVote::approved).has_value(); },
         {{M::get, me()}, {M::put, api("acme/_apis/git/repositories/repo-1/pullRequests/7/reviewers/u%201")}}},
        {"threads: list, create, reply", {{{"value", nlohmann::json::array()}}, ok, ok},
         [](auto& repo) {
             // The reply goes to thread 4, which is in the address. The parent comment, 2, is not.
             return repo.list_threads("acme", "repo-1", 7).has_value()
                    && repo.create_thread("acme", "repo-1", 7, "hi").has_value()
                    && repo.reply_to_thread("acme", "repo-1", 7, 4, 2, "re").has_value();
         },
         {{M::get, api("acme/_apis/git/repositories/repo-1/pullRequests/7/threads")},
          {M::post, api("acme/_apis/git/repositories/repo-1/pullRequests/7/threads")},
          {M::post, api("acme/_apis/git/repositories/repo-1/pullRequests/7/threads/4/comments")}}},
        {"file text: the path keeps its slashes, the rest is encoded", {{{"content", "x"}}},
         [](auto& repo) {
             // The two leading slashes become one. The plus sign must be sent as %2B, since a bare
             // plus in a query may be read as a space.
             return repo.fetch_file_content_at_commit("acme", "repo-1", "//src/a b#c+d.txt", "c0ffee").has_value();
         },
         {{M::get, org_base() + "acme/_apis/git/repositories/repo-1/items?path=/src/a%20b%23c%2Bd.txt"
                       "&versionDescriptor.version=c0ffee&versionDescriptor.versionType=commit&includeContent=true"
                       "&$format=json&api-version=7.1"}}},
        {"completion patches the pull request", {pr_entry(7)},
         [](auto& repo) {
             // Either outcome passes, because this row is about the address. Only one request is
             // expected, so a follow-up read after the patch would fail the count.
             auto done = repo.complete_pull_request("acme", "repo-1", 7, {std::string(40, 'a')});
             return done.has_value() || done.error().kind() == AppErrorKind::pr_complete_unknown;
         },
         {{M::patch, api("acme/_apis/git/repositories/repo-1/pullRequests/7")}}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        Rig rig;
        for (auto const& answer : row.answers)
            rig.answer(answer);
        // A failed call doesn't end the row, so the addresses it did send are still compared.
        EXPECT_TRUE(row.call(rig.repo));
        auto const requests = rig.requests();
        // Must stop the test on a mismatch, since the loop indexes both lists by the same
        // position.
        ASSERT_EQ(requests.size(), row.expected.size());
        for (std::size_t i = 0; i < requests.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(requests[i].method, row.expected[i].first);
            EXPECT_EQ(requests[i].url, row.expected[i].second);
            EXPECT_TRUE(requests[i].authorization.has_value());
        }
    }
}

TEST(AdoPrRequestForms, WritesCarryTheirBodies)
{
    Rig rig;
    rig.answer(profile("u-1"));
    // One answer for each of the four writes. The profile is answered once only: the second vote
    // has to reuse the id from the first, which gives five requests and not six.
    for (int i = 0; i < 4; ++i)
        rig.answer(nlohmann::json::object());
    ASSERT_TRUE(rig.repo.vote_pull_request("acme", "repo-1", 7, ReviewerVote::waiting_for_author));
    ASSERT_TRUE(rig.repo.create_thread("acme", "repo-1", 7, "looks good"));
    ASSERT_TRUE(rig.repo.reply_to_thread("acme", "repo-1", 7, 4, 0, "thanks"));
    ASSERT_TRUE(rig.repo.vote_pull_request("acme", "repo-1", 7, ReviewerVote::rejected));
    auto const requests = rig.requests();
    ASSERT_EQ(requests.size(), 5U);
    // Throws if the request holds no JSON body, so it is used for the writes, 1 to 4, and not for
    // the profile read at 0. Values are compared as parsed JSON, so key order doesn't matter.
    auto const body = [&](std::size_t i) { return std::get<http::JsonBody>(requests[i].body).value; };
    EXPECT_EQ(body(1), nlohmann::json::parse(R"({"id":"u-1","vote":-5})"));
    EXPECT_EQ(body(2), nlohmann::json::parse(
                           R"({"comments":[{"parentCommentId":0,"content":"looks good","commentType":1}],"status":1})"));
    EXPECT_EQ(body(3), nlohmann::json::parse(R"({"parentCommentId":0,"content":"thanks","commentType":1})"));
    EXPECT_EQ(body(4), nlohmann::json::parse(R"({"id":"u-1","vote":-10})"));

    // A separate Rig puts the completion request at index 0.
    Rig completion;
    completion.answer(pr_entry(7));
    // The two flags differ, so swapping deleteSourceBranch and transitionWorkItems would be
    // noticed.
    CompletionOptions options{std::string(40, 'c'), MergeStrategy::rebase_merge, true, false};
    (void)completion.repo.complete_pull_request("acme", "repo-1", 7, options);
    auto const patch = completion.requests().at(0);
    // The whole header list is compared. Authorization is not in it, as the request keeps that in
    // its own field.
    EXPECT_EQ(patch.headers, (http::TextPairs{{"Accept", "application/json"}, {"Content-Type", "application/json"}}));
    EXPECT_EQ(std::get<http::JsonBody>(patch.body).value,
              nlohmann::json::parse(R"({"status":"completed","lastMergeSourceCommit":{"commitId":")" + std::string(40, 'c')
                                    + R"("},"completionOptions":{"mergeStrategy":"rebaseMerge","deleteSourceBranch":true,)"
                                      R"("transitionWorkItems":false,"bypassPolicy":false}})"));
}

// One row of the sending table. Answers are raw status and text so that refusals can be scripted,
// and no expected error means the call must succeed. For votes the expected count includes the
// profile read.
struct SendCase {
    char const* name;
    std::vector<std::pair<std::uint16_t, std::string>> answers;
    std::function<Status(AdoPrRepository&)> call;
    std::size_t expected_requests;
    std::optional<AppError> expected_error;
};

// Drops the value and keeps the error, so that a read fits the same Status-returning call as the
// writes.
Status status_of(auto const& result)
{
    if (result)
        return {};
    return std::unexpected(result.error());
}

TEST(AdoPrRequestForms, ReadsAreRetriedWritesAreSentOnce)
{
    std::string const profile_body = profile("u-1").dump();
    // Some vote rows queue a spare 200 after the refusal. A wrong second send would then succeed
    // and be seen as a third request and a missing error. A 400 is expected to carry the text of
    // the refused action, while a 404 keeps its general one.
    std::vector<SendCase> const cases = {
        {"a thread list is retried after 503", {{503, ""}, {200, R"({"value":[]})"}},
         [](auto& repo) { return status_of(repo.list_threads("acme", "r", 7)); }, 2, std::nullopt},
        {"a new thread is sent once", {{503, ""}},
         [](auto& repo) { return repo.create_thread("acme", "r", 7, "x"); }, 1, AppError::ado_server_error(503)},
        {"a reply is sent once, also on 429", {{429, ""}},
         [](auto& repo) { return repo.reply_to_thread("acme", "r", 7, 1, 1, "x"); }, 1, AppError::ado_rate_limited(std::nullopt)},
        {"a vote is sent once, also on 503", {{200, profile_body}, {503, ""}, {200, ""}},
         [](auto& repo) { return repo.vote_pull_request("acme", "r", 7, ReviewerVote::approved); }, 2,
         AppError::ado_server_error(503)},
        {"a vote is sent once, also on 429", {{200, profile_body}, {429, ""}, {200, ""}},
         [](auto& repo) { return repo.vote_pull_request("acme", "r", 7, ReviewerVote::approved); }, 2,
         AppError::ado_rate_limited(std::nullopt)},
        {"a new thread refused as malformed names the action", {{400, ""}},
         [](auto& repo) { return repo.create_thread("acme", "r", 7, "x"); }, 1, AppError::ado_bad_request("댓글 작성")},
        {"a reply refused as malformed names the action", {{400, ""}},
         [](auto& repo) { return repo.reply_to_thread("acme", "r", 7, 1, 0, "x"); }, 1, AppError::ado_bad_request("댓글 답글")},
        {"a vote refused as malformed names the action", {{200, profile_body}, {400, ""}},
         [](auto& repo) { return repo.vote_pull_request("acme", "r", 7, ReviewerVote::no_vote); }, 2,
         AppError::ado_bad_request("PR 승인")},
        {"other refusals stay as they are", {{404, ""}},
         [](auto& repo) { return repo.create_thread("acme", "r", 7, "x"); }, 1, AppError::ado_not_found("리소스")},
        {"a vote's answer body is not read", {{200, profile_body}, {200, "not json"}},
         [](auto& repo) { return repo.vote_pull_request("acme", "r", 7, ReviewerVote::approved); }, 2, std::nullopt},
        {"a failed profile read sends no vote", {{401, ""}},
         [](auto& repo) { return repo.vote_pull_request("acme", "r", 7, ReviewerVote::approved); }, 1,
         AppError(AppErrorKind::ado_unauthorized)},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        Rig rig;
        for (auto const& [status, body] : row.answers)
            rig.transport->push_response(status, body);
        Status const outcome = row.call(rig.repo);
        EXPECT_EQ(rig.requests().size(), row.expected_requests);
        // The transport is told too, so that no layer below sends a write again.
        for (auto const& request : rig.requests())
            EXPECT_EQ(request.delivery, request.method == http::HttpMethod::get ? http::Delivery::repeatable
                                                                                : http::Delivery::at_most_once);
        if (row.expected_error) {
            // Has to stop here on success, because reading the error of a successful result is
            // undefined.
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error(), *row.expected_error);
        } else {
            EXPECT_TRUE(outcome);
        }
    }
}

} // namespace
} // namespace brinkel::ado
