/*
 * Tests the caching build repository over a real cache manager and a fake inner repository that
 * counts and logs its calls. Each test scripts the inner answers, reads through the cache, then
 * changes the clock, the network answer or the stored rows and reads again. Call counts tell a
 * cached answer from a fetched one, and the manager's stale flag tells whether an old copy stood
 * in. Build lists, pipeline lists and run lists are cached, writes may drop them, and reads of a
 * single run go straight through.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/cached_build_repository.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"
#include "tests/support/doubles/fake_build_repository.hpp"

namespace brinkel::cache {
namespace {

using namespace std::chrono_literals;
using testing::ManagerRig;

Build build(std::uint32_t id)
{
    Build out;
    out.id = id;
    out.pipeline_id = 3;
    out.pipeline_name = "CI";
    out.build_number = "2024." + std::to_string(id);
    out.branch = "main";
    out.status = BuildRunStatus::completed;
    out.result = BuildResult::failed;
    // The last six digits, 456789 ns, lie below a millisecond, so a round trip through the cache
    // visibly cuts them.
    out.started_at = UtcInstant(std::chrono::nanoseconds(1'714'558'830'123'456'789));
    out.web_url = "https://example/" + std::to_string(id);
    return out;
}

AppError offline() { return AppError(AppErrorKind::network_offline); }

// Order matters: repo is built from inner and cache.manager, so both must be declared before it.
struct Rig {
    ManagerRig cache;
    std::shared_ptr<FakeBuildRepository> inner = std::make_shared<FakeBuildRepository>();
    CachedBuildRepository repo{inner, cache.manager};
};

TEST(CachedBuildRepository, ABuildListIsServedFreshWithoutTheNetwork)
{
    Rig rig;
    rig.inner->set_builds(std::vector<Build>{build(1)});
    ASSERT_TRUE(rig.repo.list_builds("org", "proj", std::nullopt));
    // Set by hand so that the cached answer can be seen to clear it.
    rig.cache.manager->set_stale(true);
    auto const again = rig.repo.list_builds("org", "proj", std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(rig.inner->count("list_builds"), 1u);
    EXPECT_FALSE(rig.cache.manager->stale());
    // The sub-millisecond digits do not survive the row.
    EXPECT_EQ(epoch_millis_from_utc_instant(*again->front().started_at), 1'714'558'830'123);

    // The branch is part of the key, so "main" misses although the unfiltered list is stored: the
    // second call. After 31 seconds the unfiltered list has expired too, which makes the third.
    ASSERT_TRUE(rig.repo.list_builds("org", "proj", "main"));
    EXPECT_EQ(rig.inner->count("list_builds"), 2u);
    rig.cache.clock->advance(31s);
    ASSERT_TRUE(rig.repo.list_builds("org", "proj", std::nullopt));
    EXPECT_EQ(rig.inner->count("list_builds"), 3u);
}

TEST(CachedBuildRepository, PipelineListsAskTheNetworkFirstAndStandInOffline)
{
    Rig rig;
    Pipeline pipeline{3, "CI", "proj", "\\", PipelineQueueStatus::enabled, "https://example/p", build(1)};
    rig.inner->set_pipelines(std::vector<Pipeline>{pipeline});
    ASSERT_TRUE(rig.repo.list_pipelines("org", "proj"));
    rig.inner->set_runs(std::vector<Build>{build(1), build(2)});
    ASSERT_TRUE(rig.repo.list_pipeline_runs("org", "proj", 3));

    // Two hours on, both stored lists still stand in once the network fails: age does not rule a
    // copy out.
    rig.cache.clock->advance(2h);
    rig.inner->set_pipelines(std::unexpected(offline()));
    rig.inner->set_runs(std::unexpected(offline()));
    auto const pipelines = rig.repo.list_pipelines("org", "proj");
    ASSERT_TRUE(pipelines);
    EXPECT_EQ(pipelines->front().name, "CI");
    EXPECT_EQ(pipelines->front().latest_build->id, 1u);
    auto const runs = rig.repo.list_pipeline_runs("org", "proj", 3);
    ASSERT_TRUE(runs);
    EXPECT_EQ(runs->size(), 2u);
    EXPECT_TRUE(rig.cache.manager->stale());
    EXPECT_EQ(rig.inner->count("list_pipelines"), 2u);

    // Pipeline 4 was never listed, so no copy can stand in and the network's own error comes back.
    EXPECT_EQ(rig.repo.list_pipeline_runs("org", "proj", 4).error().kind(), AppErrorKind::network_offline);
    // An empty list is still a successful answer, so it clears the stale flag.
    rig.inner->set_runs(std::vector<Build>{});
    ASSERT_TRUE(rig.repo.list_pipeline_runs("org", "proj", 3));
    EXPECT_FALSE(rig.cache.manager->stale());
}

TEST(CachedBuildRepository, AnUndecodableStoredListDoesNotStandIn)
{
    Rig rig;
    // Valid JSON under the very key the read uses, but with only an id. Decoding fails, so the
    // caller gets the offline error and not a half-filled build.
    rig.cache.manager->put(BuildRunsFamily::key("org", "proj", 3), "org", 30, "[{\"id\":1}]");
    rig.inner->set_runs(std::unexpected(offline()));
    EXPECT_EQ(rig.repo.list_pipeline_runs("org", "proj", 3).error().kind(), AppErrorKind::network_offline);
}

TEST(CachedBuildRepository, AWriteThatMayHaveLandedDropsOnlyThatOrganisationsLists)
{
    struct Case {
        char const* name;
        // Returns true when the write ended as the case expects, which for the two failing deletes
        // means an error.
        std::function<bool(Rig&)> write;
        bool drops;
    };
    std::vector<Case> const cases{
        {"requeue", [](Rig& rig) { return rig.repo.requeue_build("org", "proj", 1).has_value(); }, true},
        {"delete", [](Rig& rig) { return rig.repo.delete_build("org", "proj", 1).has_value(); }, true},
        {"failed_delete",
         [](Rig& rig) {
             // A conflict is a definite refusal: the run still exists, so the lists stay valid and
             // are kept.
             rig.inner->set_deleted(std::unexpected(AppError(AppErrorKind::pipeline_delete_conflict)));
             return !rig.repo.delete_build("org", "proj", 1).has_value();
         },
         false},
        // The run may be gone all the same, so the lists are not kept.
        {"unanswered_delete",
         [](Rig& rig) {
             rig.inner->set_deleted(std::unexpected(AppError(AppErrorKind::write_outcome_unknown)));
             return !rig.repo.delete_build("org", "proj", 1).has_value();
         },
         true},
        {"invalidate", [](Rig& rig) { return rig.repo.invalidate_pipeline_cache("org").has_value(); }, true},
    };
    for (auto const& row : cases) {
        // A new rig for each case, so drops and scripted failures do not carry over. The clock
        // stands still, so an entry missing afterwards was dropped and did not expire.
        Rig rig;
        rig.inner->set_builds(std::vector<Build>{build(1)});
        rig.inner->set_runs(std::vector<Build>{build(1)});
        ASSERT_TRUE(rig.repo.list_pipelines("org", "proj"));
        ASSERT_TRUE(rig.repo.list_pipeline_runs("org", "proj", 3));
        ASSERT_TRUE(rig.repo.list_builds("org", "proj", std::nullopt));
        ASSERT_TRUE(rig.repo.list_builds("other", "proj", std::nullopt));
        ASSERT_TRUE(row.write(rig)) << row.name;
        // Presence must be the opposite of drops: after "requeue" all three keys are gone, after
        // "failed_delete" all three remain.
        for (auto const& key : {PipelineListFamily::key("org", "proj"), BuildRunsFamily::key("org", "proj", 3),
                                BuildListFamily::key("org", "proj", std::nullopt)})
            EXPECT_EQ(rig.cache.manager->get(key).has_value(), !row.drops) << row.name << " " << key;
        // The other organisation's list must survive in every case, including those that drop.
        EXPECT_TRUE(rig.cache.manager->get(BuildListFamily::key("other", "proj", std::nullopt))) << row.name;
    }
}

TEST(CachedBuildRepository, TheReadsOfOneRunPassThrough)
{
    Rig rig;
    ASSERT_TRUE(rig.repo.get_build("org", "proj", 5));
    ASSERT_TRUE(rig.repo.get_build("org", "proj", 5));
    ASSERT_TRUE(rig.repo.get_build_timeline("org", "proj", 5));
    ASSERT_TRUE(rig.repo.get_failure_log_preview("org", "proj", 5, 7, "r"));
    // Comparing the whole log checks order and arguments as well as number; the repeated get_build
    // shows that the first answer was not reused.
    EXPECT_EQ(rig.inner->calls(), (std::vector<std::string>{"get_build|org|proj|5", "get_build|org|proj|5",
                                                            "get_build_timeline|org|proj|5",
                                                            "get_failure_log_preview|org|proj|5|7|r"}));
}

} // namespace
} // namespace brinkel::cache
