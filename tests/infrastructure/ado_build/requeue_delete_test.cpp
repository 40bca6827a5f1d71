/*
 * Checks the two calls that change something on the server: queueing a run again and deleting one.
 * A requeue first reads the source run, then builds a POST from it, so tests queue the run's JSON
 * first and the answer to the POST second. A delete is a single request. Neither call is repeated
 * after a failure, and the tests count requests to prove it, besides checking which error kind
 * comes out.
 */
#include <gtest/gtest.h>

#include "tests/infrastructure/ado_build/ado_build_test_support.hpp"

namespace brinkel::ado::testing {
namespace {

using nlohmann::json;

// Counts by method because a requeue also sends a request to read the source run, which would blur
// a plain total.
std::size_t sent_with(BuildRig const& rig, http::HttpMethod method)
{
    std::size_t count = 0;
    for (auto const& request : rig.requests())
        count += request.method == method ? 1 : 0;
    return count;
}

TEST(Requeue, SendsTheSourceRunsBranchCommitAndParametersOnce)
{
    BuildRig rig;
    json source = build_entry(5, 3);
    source["parameters"] = R"({"x":"1"})";
    // An empty object is still sent, unlike the null in the next test.
    source["templateParameters"] = json::object();
    rig.answer(source);
    rig.answer(build_entry(6, 3, "notStarted", ""));
    auto const queued = rig.repo.requeue_build("org", "proj", 5);
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->id, 6u);
    // Taken as a copy: requests() returns a temporary vector, and a reference into it would dangle
    // after this line.
    auto const post = rig.requests().at(1);
    EXPECT_EQ(post.method, http::HttpMethod::post);
    EXPECT_EQ(post.url, org_base() + "org/proj/_apis/build/builds?api-version=7.1");
    // Only the id of the definition goes out, not its name, and parameters stays a string holding
    // JSON while templateParameters is an object. Comparing JSON values makes the order of the
    // members irrelevant.
    EXPECT_EQ(std::get<http::JsonBody>(post.body).value,
              (json{{"definition", {{"id", 3}}}, {"sourceBranch", "refs/heads/main"}, {"sourceVersion", "abc123"},
                    {"parameters", R"({"x":"1"})"}, {"templateParameters", json::object()}}));
}

TEST(Requeue, LeavesOutBlankAndNullMembers)
{
    BuildRig rig;
    json source = build_entry(5, 3);
    // A commit of blanks is left out of the body altogether, as is a null object. The member
    // parameters, absent from the source, is not added either.
    source["sourceVersion"] = "  ";
    source["templateParameters"] = nullptr;
    rig.answer(source);
    rig.answer(build_entry(6, 3, "notStarted", ""));
    ASSERT_TRUE(rig.repo.requeue_build("org", "proj", 5));
    EXPECT_EQ(std::get<http::JsonBody>(rig.requests().at(1).body).value,
              (json{{"definition", {{"id", 3}}}, {"sourceBranch", "refs/heads/main"}}));
}

TEST(Requeue, RefusalsAndTheSingleSend)
{
    struct Case {
        char const* name;
        json source;
        // No status means the call has to refuse after reading the source run, before any POST.
        std::optional<std::uint16_t> post_status;
        AppErrorKind expected;
    };
    json running = build_entry(5, 3, "inProgress", "");
    json no_definition = build_entry(5, 3);
    no_definition.erase("definition");
    json blank_branch = build_entry(5, 3);
    blank_branch["sourceBranch"] = " ";
    // A run still in progress is a conflict, while a source without a definition or with a blank
    // branch is rejected, because the new run could not be described. From the server, 400 and 409
    // map to the same two kinds; 500 and 429 keep their general ones.
    std::vector<Case> const cases{
        {"running", running, std::nullopt, AppErrorKind::pipeline_requeue_conflict},
        {"no_definition", no_definition, std::nullopt, AppErrorKind::pipeline_requeue_rejected},
        {"blank_branch", blank_branch, std::nullopt, AppErrorKind::pipeline_requeue_rejected},
        {"bad_request", build_entry(5, 3), 400, AppErrorKind::pipeline_requeue_rejected},
        {"conflict", build_entry(5, 3), 409, AppErrorKind::pipeline_requeue_conflict},
        // A retried POST would queue a second run.
        {"server_error_not_resent", build_entry(5, 3), 500, AppErrorKind::ado_server_error},
        {"throttled_not_resent", build_entry(5, 3), 429, AppErrorKind::ado_rate_limited},
    };
    for (auto const& row : cases) {
        BuildRig rig;
        rig.answer(row.source);
        if (row.post_status)
            rig.answer_status(*row.post_status);
        auto const queued = rig.repo.requeue_build("org", "proj", 5);
        ASSERT_FALSE(queued) << row.name;
        EXPECT_EQ(queued.error().kind(), row.expected) << row.name;
        EXPECT_EQ(sent_with(rig, http::HttpMethod::post), row.post_status ? 1u : 0u) << row.name;
        // Every queued answer has to be used up, which shows that the call got as far as the row
        // intends.
        EXPECT_EQ(rig.transport->unanswered(), 0u) << row.name;
    }
}

TEST(Requeue, AnUnreadableAnswerIsRejected)
{
    BuildRig rig;
    rig.answer(build_entry(5, 3));
    // The status reports success, but without a readable run there is no id to return, so the call
    // has to fail.
    rig.transport->push_response(200, "not json");
    EXPECT_EQ(rig.repo.requeue_build("org", "proj", 5).error().kind(), AppErrorKind::pipeline_requeue_rejected);
}

TEST(Delete, MapsRefusalsAndSendsOnce)
{
    struct Case {
        std::uint16_t status;
        std::optional<AppErrorKind> expected;
    };
    // 400, 409 and 412 all become the delete conflict, and 403 and 404 have delete kinds of their
    // own. 401 and 503 keep the general kinds.
    std::vector<Case> const cases{
        {204, std::nullopt},
        {403, AppErrorKind::pipeline_delete_forbidden},
        {404, AppErrorKind::pipeline_delete_not_found},
        {400, AppErrorKind::pipeline_delete_conflict},
        {409, AppErrorKind::pipeline_delete_conflict},
        {412, AppErrorKind::pipeline_delete_conflict},
        {401, AppErrorKind::ado_unauthorized},
        {503, AppErrorKind::ado_server_error},
    };
    for (auto const& row : cases) {
        BuildRig rig;
        rig.answer_status(row.status);
        auto const deleted = rig.repo.delete_build("org", "My proj", 12);
        // Success is turned into std::nullopt, so one comparison covers both outcomes.
        EXPECT_EQ(deleted ? std::nullopt : std::optional(deleted.error().kind()), row.expected) << row.status;
        auto const requests = rig.requests();
        // Holds for the 503 row too: a timeline read is tried again after that status, a delete is
        // not.
        ASSERT_EQ(requests.size(), 1u) << row.status;
        EXPECT_EQ(requests[0].method, http::HttpMethod::delete_);
        EXPECT_EQ(requests[0].url, org_base() + "org/My%20proj/_apis/build/builds/12?api-version=7.1");
    }
}

} // namespace
} // namespace brinkel::ado::testing
