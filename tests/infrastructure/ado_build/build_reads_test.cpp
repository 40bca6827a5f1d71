/*
 * Checks how build lists, single runs and timelines are requested and turned into domain values.
 * The list and run tests go through BuildRig, queueing JSON first and then comparing the mapped
 * result and the URL that was sent. Most timeline tests skip the transport: timeline_of feeds
 * hand-made records through the response parser and the mapping, which drops some records,
 * reattaches the rest to a kept ancestor and sorts them. Expected positions in the timeline
 * therefore refer to the sorted list, not to the order in which a test writes its records.
 */
#include <gtest/gtest.h>

#include "infrastructure/ado/builds/build_mapping.hpp"
#include "tests/infrastructure/ado_build/ado_build_test_support.hpp"

namespace brinkel::ado::testing {
namespace {

using nlohmann::json;

TEST(BuildList, TheBranchBecomesAFullRefOrNoFilterAtAll)
{
    struct Case {
        std::optional<std::string_view> branch;
        std::string query; // what follows the project's builds path, before the api-version
    };
    // Blanks around a name are trimmed, and a name that is blank throughout counts as no filter.
    // What marks a full ref is the prefix with its slash: "refs/pull/7/merge" passes unchanged,
    // while the bare word "refs" is an ordinary branch and becomes refs/heads/refs.
    std::vector<Case> const cases{
        {"main", "?branchName=refs%2Fheads%2Fmain&"},
        {" main ", "?branchName=refs%2Fheads%2Fmain&"},
        {"refs/pull/7/merge", "?branchName=refs%2Fpull%2F7%2Fmerge&"},
        {"refs", "?branchName=refs%2Fheads%2Frefs&"},
        {"   ", "?"},
        {std::nullopt, "?"},
    };
    for (auto const& row : cases) {
        BuildRig rig;
        rig.answer({{"value", json::array()}});
        ASSERT_TRUE(rig.repo.list_builds("org", "My Project", row.branch));
        // The query column ends in "?" or "&", so the api-version can be appended the same way
        // with or without a filter.
        EXPECT_EQ(rig.urls().at(0), org_base() + "org/My%20Project/_apis/build/builds" + row.query + "api-version=7.1")
            << row.branch.value_or("(none)");
    }
}

TEST(BuildList, DotSegmentsOfTheScopeAreEncodedWhole)
{
    struct Case {
        std::string_view org;
        std::string_view project;
        std::string path; // organisation and project as sent
    };
    // A segment of "." or ".." would be read as a step within the path and change which resource
    // is addressed, so its dots are encoded. A percent sign in the input is encoded too: "%2e"
    // goes out as "%252e" and stays a literal name instead of turning into a dot. "a.b" and "..."
    // are not dot segments and keep their dots.
    std::vector<Case> const cases{
        {".", "..", "%2E/%2E%2E"},
        {"%2e", "%2E%2e", "%252e/%252E%252e"},
        {"a.b", "...", "a.b/..."},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.path);
        BuildRig rig;
        rig.answer({{"value", json::array()}});
        rig.answer(build_entry(7, 4));
        ASSERT_TRUE(rig.repo.list_builds(row.org, row.project, std::nullopt));
        ASSERT_TRUE(rig.repo.get_build(row.org, row.project, 7));
        EXPECT_EQ(rig.urls().at(0), org_base() + row.path + "/_apis/build/builds?api-version=7.1");
        EXPECT_EQ(rig.urls().at(1), org_base() + row.path + "/_apis/build/builds/7?api-version=7.1");
    }
}

TEST(BuildList, EntriesMapInAnswerOrderWithTheFallbackAddress)
{
    BuildRig rig;
    // Has no definition, so the pipeline id falls back to 0 and the name is built from the run id
    // 9. One refs/heads/ prefix is removed from the branch, not two, and the result "none" maps to
    // no result at all.
    json bare = {{"id", 9}, {"sourceBranch", "refs/heads/refs/heads/x"}, {"status", "cancelling"}, {"result", "none"}};
    json nameless = build_entry(10, 4);
    // An empty name is treated like a missing one. The substitute uses the run id, giving #10,
    // although the definition id 4 is known and kept.
    nameless["definition"]["name"] = "";
    nameless["sourceBranch"] = "refs/tags/release";
    nameless["_links"] = {{"web", {{"href", "https://example/run/10"}}}};
    rig.answer({{"value", {bare, nameless}}});
    auto const builds = rig.repo.list_builds("o rg", "P j", std::nullopt);
    ASSERT_TRUE(builds);
    ASSERT_EQ(builds->size(), 2u);
    EXPECT_EQ((*builds)[0].pipeline_id, 0u);
    EXPECT_EQ((*builds)[0].pipeline_name, "파이프라인 #9");
    EXPECT_EQ((*builds)[0].branch, "refs/heads/x");
    EXPECT_EQ((*builds)[0].status, BuildRunStatus::canceling);
    EXPECT_FALSE((*builds)[0].result);
    EXPECT_EQ((*builds)[0].web_url, org_base() + "o%20rg/P%20j/_build/results?buildId=9");
    EXPECT_EQ((*builds)[1].pipeline_id, 4u);
    EXPECT_EQ((*builds)[1].pipeline_name, "파이프라인 #10");
    EXPECT_EQ((*builds)[1].branch, "refs/tags/release");
    EXPECT_EQ((*builds)[1].web_url, "https://example/run/10");
    // The fraction .123456789 is cut to 123 milliseconds.
    EXPECT_EQ(epoch_millis_from_utc_instant(*(*builds)[1].started_at), 1'714'558'830'123);
}

TEST(PipelineRuns, KeepsTheFirstTwentyOfThePipelineInAnswerOrder)
{
    BuildRig rig;
    json entries = json::array();
    // Ids 7, 14, 21, 28 and 35 go to pipeline 99, which leaves 30 runs of pipeline 5. Both the
    // filter on the answer and the cap of twenty are needed to pass, even though the request
    // already names the definition and a limit.
    for (std::uint32_t id = 1; id <= 35; ++id)
        entries.push_back(build_entry(id, id % 7 == 0 ? 99 : 5));
    rig.answer({{"value", entries}});
    auto const runs = rig.repo.list_pipeline_runs("org", "proj", 5);
    ASSERT_TRUE(runs);
    ASSERT_EQ(runs->size(), 20u);
    EXPECT_EQ(runs->front().id, 1u);
    EXPECT_EQ(runs->back().id, 23u); // 20 of pipeline 5, skipping 7, 14 and 21
    EXPECT_EQ(rig.urls().at(0), org_base() + "org/proj/_apis/build/builds?definitions=5&maxBuildsPerDefinition=20"
                                             "&$top=20&queryOrder=queueTimeDescending&api-version=7.1");
}

TEST(BuildReads, AnUnknownRunIsNotFoundAndATimelineIsRetriedOnce)
{
    BuildRig rig;
    rig.answer_status(404);
    EXPECT_EQ(rig.repo.get_build("org", "proj", 77).error().kind(), AppErrorKind::ado_not_found);

    // The 404 above used up one request without a wait. This 503 is followed by a good answer, so
    // the timeline call takes two requests with one recorded wait of a second between them.
    rig.answer_status(503);
    rig.answer({{"records", json::array()}, {"lastChangedOn", "2024-05-01T10:00:00+02:00"}});
    auto const timeline = rig.repo.get_build_timeline("org", "proj", 78);
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->build_id, 78u);
    EXPECT_EQ(rig.sleeper->requests(), std::vector<std::chrono::milliseconds>{std::chrono::seconds(1)});
    EXPECT_TRUE(rig.repo.invalidate_pipeline_cache("org"));
    // One request for the run and two for the timeline; invalidating the cache sends nothing.
    EXPECT_EQ(rig.requests().size(), 3u);
}

// Without a parent or an order the member is absent from the JSON, not null.
json timeline_entry(std::string id, std::optional<std::string> parent, std::string type, std::string name,
                    std::optional<int> order = std::nullopt)
{
    json entry = {{"id", std::move(id)}, {"type", std::move(type)}, {"name", std::move(name)}};
    if (parent)
        entry["parentId"] = *parent;
    if (order)
        entry["order"] = *order;
    return entry;
}

BuildTimeline timeline_of(json records)
{
    // Going through text and back makes the records pass the same parser as a response body,
    // including its handling of absent members.
    auto response = brinkel::json::parse_response_body<TimelineResponse>(json{{"records", std::move(records)}}.dump());
    EXPECT_TRUE(response);
    return build_timeline_from_response(*response, 1);
}

std::optional<std::string> parent_of(BuildTimeline const& timeline, std::string_view id)
{
    for (auto const& record : timeline.records) {
        if (record.id == id)
            return record.parent_id;
    }
    // A root also yields std::nullopt, so a missing id is reported as a failure here; otherwise a
    // test expecting a root would pass for a record that was dropped.
    ADD_FAILURE() << "no record " << id;
    return std::nullopt;
}

TEST(Timeline, RecordsHangUnderTheirNearestKeptAncestor)
{
    // Four of the nine survive: "s", "j", "t" and "cyclic". The Phase, the Checkpoints, the
    // lower-case "job" and the task with a blank name are dropped. "t" climbs past "ph" to "j",
    // while "cyclic" meets just p1 and p2, which point at each other, so the walk has to end and
    // leave it a root.
    auto const timeline = timeline_of({
        timeline_entry("s", std::nullopt, "Stage", "Build", 1),
        timeline_entry("j", "s", "Job", " Compile ", 1),
        timeline_entry("ph", "j", "Phase", "phase"),
        timeline_entry("t", "ph", "Task", "Run tests", 2),
        timeline_entry("lower", "j", "job", "dropped"),
        timeline_entry("blank", "j", "Task", "   "),
        timeline_entry("p1", "p2", "Checkpoint", "x"),
        timeline_entry("p2", "p1", "Checkpoint", "y"),
        timeline_entry("cyclic", "p1", "Task", "Cyclic"),
    });
    ASSERT_EQ(timeline.records.size(), 4u);
    EXPECT_EQ(parent_of(timeline, "t"), "j");
    EXPECT_EQ(parent_of(timeline, "j"), "s");
    EXPECT_EQ(parent_of(timeline, "cyclic"), std::nullopt);
    EXPECT_EQ(timeline.records[1].name, "Compile");
}

TEST(Timeline, TheParentWalkStopsAfterSixtyFourUnkeptAncestors)
{
    // With 63 phases in between, "top" is the 64th ancestor and is still found. With 64 it is the
    // 65th, beyond the limit, and the task becomes a root.
    for (int unkept : {63, 64}) {
        json records = json::array();
        records.push_back(timeline_entry("top", std::nullopt, "Stage", "Top"));
        std::string parent = "top";
        for (int level = 0; level < unkept; ++level) {
            std::string id = "u" + std::to_string(level);
            records.push_back(timeline_entry(id, parent, "Phase", "p"));
            parent = id;
        }
        records.push_back(timeline_entry("task", parent, "Task", "Deep"));
        auto const timeline = timeline_of(records);
        EXPECT_EQ(parent_of(timeline, "task"), unkept == 63 ? std::optional<std::string>("top") : std::nullopt) << unkept;
    }
}

TEST(Timeline, SortsByOrderThenStartThenNameThenId)
{
    auto started = [](json entry, std::string at) {
        entry["startTime"] = std::move(at);
        return entry;
    };
    // A missing order sorts last, which puts "z" at the end, but a missing start sorts first among
    // equal orders, which puts "n" in front. The other three share order and start, so the name
    // places "a" before "b", and the id places b1 before b2.
    auto const timeline = timeline_of({
        timeline_entry("z", std::nullopt, "Stage", "unordered"),
        started(timeline_entry("b2", std::nullopt, "Stage", "b", 1), "2024-05-01T10:00:00Z"),
        started(timeline_entry("b1", std::nullopt, "Stage", "b", 1), "2024-05-01T10:00:00Z"),
        started(timeline_entry("a", std::nullopt, "Stage", "a", 1), "2024-05-01T10:00:00Z"),
        timeline_entry("n", std::nullopt, "Stage", "no start", 1),
    });
    std::vector<std::string> ids;
    for (auto const& record : timeline.records)
        ids.push_back(record.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"n", "a", "b1", "b2", "z"}));
}

} // namespace
} // namespace brinkel::ado::testing
