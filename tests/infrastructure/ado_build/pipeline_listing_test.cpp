/*
 * Checks the pipeline list, which is put together from two listings: the definitions, then the
 * active runs of the project. Tests queue answers in that order, with further pages directly after
 * the first page of the listing they belong to. An active run replaces the latest build of the
 * definition it belongs to, and the result is sorted on the client. Paging applies to both
 * listings.
 */
#include <gtest/gtest.h>

#include "tests/infrastructure/ado_build/ado_build_test_support.hpp"

namespace brinkel::ado::testing {
namespace {

using nlohmann::json;

// Carries no latest build; tests add latestBuild or latestCompletedBuild where they need one.
json definition(std::uint32_t id, std::string name)
{
    return {{"id", id}, {"name", std::move(name)}, {"path", "\\Team"}, {"queueStatus", "enabled"}};
}

std::vector<std::string> names_of(std::vector<Pipeline> const& pipelines)
{
    std::vector<std::string> names;
    for (auto const& pipeline : pipelines)
        names.push_back(pipeline.name);
    return names;
}

TEST(PipelineListing, SortsByBytesThenIdAndFillsTheDefaults)
{
    BuildRig rig;
    json odd = definition(4, "a");
    odd["path"] = "";
    odd["queueStatus"] = "sleeping";
    // The order is by byte value, so "B" (0x42) comes before "a" (0x61). The two named "a" are
    // settled by id, 2 before 4, which puts the odd one third.
    rig.answer({{"value", {definition(1, "b"), odd, definition(3, "B"), definition(2, "a")}}});
    // Answers the request for active runs, which follows the definitions.
    rig.answer({{"value", json::array()}});
    auto const pipelines = rig.repo.list_pipelines("org", "Web App");
    ASSERT_TRUE(pipelines);
    EXPECT_EQ(names_of(*pipelines), (std::vector<std::string>{"B", "a", "a", "b"}));
    EXPECT_EQ((*pipelines)[1].id, 2u);
    auto const& defaulted = (*pipelines)[2];
    // An empty path becomes the root folder, a single backslash.
    EXPECT_EQ(defaulted.path, "\\");
    EXPECT_EQ(defaulted.queue_status, PipelineQueueStatus::unknown);
    EXPECT_EQ(defaulted.project, "Web App");
    EXPECT_EQ(defaulted.web_url, org_base() + "org/Web%20App/_build?definitionId=4");
    EXPECT_FALSE(defaulted.latest_build);
}

TEST(PipelineListing, TheMostRecentlyQueuedActiveRunReplacesTheLatestBuild)
{
    BuildRig rig;
    json with_completed = definition(1, "api");
    // The embedded run names definition 777, but the result has to carry id 1 and name "api": the
    // pipeline it was found under wins over what the run says.
    with_completed["latestCompletedBuild"] = build_entry(10, 777);
    json with_latest = definition(2, "web");
    with_latest["latestBuild"] = build_entry(20, 2);
    rig.answer({{"value", {with_completed, with_latest}}});
    // Run 23 comes first in an answer ordered by falling queue time, so it replaces run 20 and 22
    // is passed over. Run 30 belongs to pipeline 9, which is not in the definitions, and adds no
    // entry.
    rig.answer({{"value", {build_entry(23, 2, "inProgress", ""), build_entry(22, 2, "notStarted", ""),
                           build_entry(30, 9, "inProgress", "")}}});
    auto const pipelines = rig.repo.list_pipelines("org", "proj");
    ASSERT_TRUE(pipelines);
    ASSERT_EQ(pipelines->size(), 2u);
    auto const& api = (*pipelines)[0];
    EXPECT_EQ(api.latest_build->id, 10u);
    EXPECT_EQ(api.latest_build->pipeline_id, 1u);
    EXPECT_EQ(api.latest_build->pipeline_name, "api");
    EXPECT_EQ((*pipelines)[1].latest_build->id, 23u);
    EXPECT_EQ((*pipelines)[1].latest_build->status, BuildRunStatus::in_progress);
    EXPECT_EQ(rig.urls().at(1), org_base() + "org/proj/_apis/build/builds?statusFilter=notStarted%2CinProgress%2C"
                                             "cancelling&queryOrder=queueTimeDescending&$top=1000&api-version=7.1");
}

TEST(PipelineListing, FollowsContinuationTokensAndRefusesARepeatedOne)
{
    {
        BuildRig rig;
        rig.answer_page({{"value", {definition(1, "a")}}}, "next/1");
        // The empty token ends the paging, so the next answer goes to the active runs.
        rig.answer_page({{"value", {definition(2, "b")}}}, "");
        rig.answer({{"value", json::array()}});
        auto const pipelines = rig.repo.list_pipelines("org", "proj");
        ASSERT_TRUE(pipelines);
        EXPECT_EQ(pipelines->size(), 2u);
        // The token is encoded, "next/1" becoming next%2F1, since a service may put any character
        // in it.
        EXPECT_TRUE(rig.urls().at(1).ends_with("&api-version=7.1&continuationToken=next%2F1"));
    }
    struct Case {
        bool in_active_runs;
        std::string_view text;
    };
    for (auto const& row : {Case{false, "repeated continuation token"}, Case{true, "repeated active-build continuation token"}}) {
        BuildRig rig;
        // An empty definitions page gets the call past the first listing, so the repeated token is
        // met in the second.
        if (row.in_active_runs)
            rig.answer({{"value", json::array()}});
        rig.answer_page({{"value", json::array()}}, "t");
        // The second page hands back the token that was just used to fetch it. Following it could
        // ask for the same page without end, so the whole listing fails instead of returning a
        // part.
        rig.answer_page({{"value", json::array()}}, "t");
        auto const listed = rig.repo.list_pipelines("org", "proj");
        ASSERT_FALSE(listed);
        EXPECT_EQ(listed.error().kind(), AppErrorKind::mapping_failed);
        EXPECT_EQ(listed.error().text(), row.text);
    }
}

TEST(PipelineListing, AProjectWithoutDefinitionsStillAsksForActiveRuns)
{
    BuildRig rig;
    rig.answer({{"value", json::array()}});
    // The run belongs to a definition that was not listed, so it is dropped and the result stays
    // empty.
    rig.answer({{"value", {build_entry(1, 1, "inProgress", "")}}});
    auto const pipelines = rig.repo.list_pipelines("org", "proj");
    ASSERT_TRUE(pipelines);
    EXPECT_TRUE(pipelines->empty());
    EXPECT_EQ(rig.requests().size(), 2u);
}

} // namespace
} // namespace brinkel::ado::testing
