/*
 * Tests polling at two levels. The cycle tests call run_poll_cycle directly, which lists the
 * target's builds, passes them to the watcher and returns whether to poll at the busy pace;
 * choose_poll_wait turns that into the next wait. The loop tests run the real task against a
 * manual clock and a gated sleeper, so no test waits out an interval. There wait_for_sleeps(n) is
 * the meeting point: once the loop has asked for its nth sleep, the work before it is done and can
 * be checked.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "polling/poll_loop.hpp"
#include "tests/polling/polling_test_support.hpp"
#include "tests/support/doubles/fake_build_repository.hpp"
#include "tests/support/doubles/gated_sleeper.hpp"
#include "tests/support/doubles/manual_monotonic_clock.hpp"

namespace brinkel::testing {
namespace {

using namespace std::chrono_literals;
using S = BuildRunStatus;

// Members are initialised in this order: the watcher needs the four doubles above it, and the
// sleeper needs the clock.
struct Rig {
    std::shared_ptr<FakeBuildRepository> repository = std::make_shared<FakeBuildRepository>();
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<RecordingEmitter> emitter = std::make_shared<RecordingEmitter>();
    std::shared_ptr<WatchRegistry> registry = std::make_shared<WatchRegistry>();
    std::shared_ptr<BuildWatcher> watcher = new_build_status_tracker(
        repository, notifier, registry, emitter, std::make_shared<MemorySnapshotStore>());
    std::shared_ptr<PollScheduler> scheduler = new_poll_scheduler(std::nullopt);
    std::shared_ptr<ManualMonotonicClock> clock = std::make_shared<ManualMonotonicClock>();
    std::shared_ptr<GatedSleeper> sleeper = std::make_shared<GatedSleeper>(clock.get());

    void target(std::string org = "org") { update_scheduler_targets(*scheduler, SchedulerTarget{org, "proj", {}}); }
    // Passes on the pointers as they are now, so a test that replaces the scheduler must do so
    // before calling this.
    std::unique_ptr<PollLoopTask> start() { return spawn_poll_scheduler({scheduler, watcher, sleeper, clock}); }
};

// Without a target the busy flag passed in comes back unchanged, so the pace set by the last real
// listing is kept.
TEST(PollCycle, WithoutATargetNothingIsListed)
{
    Rig rig;
    EXPECT_TRUE(run_poll_cycle(*rig.scheduler, *rig.watcher, true));
    EXPECT_FALSE(run_poll_cycle(*rig.scheduler, *rig.watcher, false));
    EXPECT_TRUE(rig.repository->calls().empty());
}

// Focused waits take 30 s. Unfocused ones take 120 s while a build is unfinished and 300 s
// otherwise; canceling still counts as unfinished. A rate limit is paced like a running build,
// while another error falls back to 300 s. An override of 0 means none, and any other value
// replaces these waits up to longest_wait.
TEST(PollCycle, TheNextWaitFollowsFocusOverrideAndBusyness)
{
    struct Case {
        char const* name;
        Result<std::vector<Build>> listed;
        bool focused;
        std::uint64_t override_secs;
        std::chrono::seconds wait;
    };
    std::vector<Case> const cases{
        {"focused_after_rate_limit", std::unexpected(AppError::ado_rate_limited(5)), true, 0, 30s},
        {"unfocused_after_rate_limit", std::unexpected(AppError::ado_rate_limited(5)), false, 0, 120s},
        {"unfocused_after_other_error", std::unexpected(AppError(AppErrorKind::network_offline)), false, 0, 300s},
        {"unfocused_running", std::vector<Build>{build_of(1, S::canceling)}, false, 0, 120s},
        {"unfocused_all_done", std::vector<Build>{build_of(1, S::completed)}, false, 0, 300s},
        {"override_wins", std::vector<Build>{build_of(1, S::in_progress)}, false, 60, 60s},
        // Beyond what a wait can hold, from a hand-edited file: as long as a wait can be.
        {"override_beyond_the_longest_wait", std::vector<Build>{}, false, UINT64_MAX,
         std::chrono::duration_cast<std::chrono::seconds>(longest_wait)},
        {"override_past_the_clocks_range", std::vector<Build>{}, false, 10'000'000'000u,
         std::chrono::duration_cast<std::chrono::seconds>(longest_wait)},
    };
    for (auto const& row : cases) {
        // Focus, override and the remembered builds would carry over, so each case starts afresh.
        Rig rig;
        rig.target();
        rig.repository->set_builds(row.listed);
        record_window_focus(*rig.scheduler, row.focused);
        set_poll_interval_override(*rig.scheduler, row.override_secs);
        bool const busy = run_poll_cycle(*rig.scheduler, *rig.watcher, false);
        EXPECT_EQ(choose_poll_wait(*rig.scheduler, busy), row.wait) << row.name;
    }
}

TEST(PollCycle, ChangesInvalidateTheOrganisationsListsAndReachTheWindows)
{
    Rig rig;
    rig.target("acme");
    // The first cycle seeds the tracker and the second finds nothing new, so neither may
    // invalidate the lists.
    rig.repository->set_builds(std::vector<Build>{build_of(1, S::not_started), build_of(2, S::completed)});
    (void)run_poll_cycle(*rig.scheduler, *rig.watcher, false);
    (void)run_poll_cycle(*rig.scheduler, *rig.watcher, false);
    EXPECT_EQ(rig.repository->count("invalidate_pipeline_cache"), 0u);

    rig.repository->set_builds(std::vector<Build>{build_of(1, S::in_progress), build_of(2, S::completed)});
    // The invalidation fails here, and the changed id must still reach the emitter and the
    // notifier.
    rig.repository->set_invalidated(std::unexpected(AppError::cache_unavailable("x")));
    (void)run_poll_cycle(*rig.scheduler, *rig.watcher, false);
    EXPECT_EQ(rig.repository->calls().back(), "invalidate_pipeline_cache|acme");
    EXPECT_EQ(rig.emitter->ids(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(rig.notifier->taken().size(), 1u);
}

TEST(PollCycle, AListingOfMoreThanFiveHundredKeepsTheNewestAndWritesOnceACycle)
{
    Rig rig;
    auto store = std::make_shared<MemorySnapshotStore>();
    // Built again with a store the test can reach, since the rig does not keep the one it makes.
    rig.watcher = new_build_status_tracker(rig.repository, rig.notifier, rig.registry, rig.emitter, store);
    rig.target();
    // Newest first, as the service lists them; the newest run moves on each cycle.
    auto listing = [](BuildRunStatus newest_status, std::optional<BuildResult> newest_result) {
        std::vector<Build> builds{build_of(501, newest_status, newest_result)};
        for (std::uint32_t id = 500; id >= 1; --id)
            builds.push_back(build_of(id, S::completed, BuildResult::succeeded));
        return builds;
    };
    // The first cycle seeds silently, so only the start and the completion of build 501 are
    // announced.
    std::vector<std::pair<BuildRunStatus, std::optional<BuildResult>>> const cycles{
        {S::not_started, std::nullopt}, {S::in_progress, std::nullopt}, {S::completed, BuildResult::succeeded}};
    std::vector<BuildNotificationKind> announced;
    for (std::size_t cycle = 0; cycle < cycles.size(); ++cycle) {
        SCOPED_TRACE(cycle);
        rig.repository->set_builds(listing(cycles[cycle].first, cycles[cycle].second));
        (void)run_poll_cycle(*rig.scheduler, *rig.watcher, false);
        // All rows of a cycle go out in one batch, the 500 of the first as well as the single one
        // of the later cycles.
        EXPECT_EQ(store->batches, static_cast<int>(cycle) + 1);
        for (auto const& shown : rig.notifier->taken())
            announced.push_back(shown.kind);
    }
    EXPECT_EQ(announced, (std::vector{BuildNotificationKind::started, BuildNotificationKind::succeeded}));
    // Build 1 is in each listing but has no place among the 500. Were it taken as first seen
    // again, it would add ids here and rows to the store.
    EXPECT_EQ(rig.emitter->ids(), (std::vector<std::uint32_t>{501, 501}));
    // The tracker is read under the mutex that the watcher keeps beside it.
    std::lock_guard lock(rig.watcher->tracker_mutex);
    EXPECT_EQ(rig.watcher->tracker.size(), 500u);
    EXPECT_FALSE(rig.watcher->tracker.state_of(1));
    EXPECT_EQ(store->rows.size(), 500u);
    // 500 first sights, then one change in each later cycle.
    EXPECT_EQ(store->saves, 502);
}

TEST(PollLoop, SleepsWithoutListingUntilATargetWakesIt)
{
    Rig rig;
    auto const loop = rig.start();
    ASSERT_TRUE(rig.sleeper->wait_for_sleeps(1));
    EXPECT_EQ(rig.sleeper->requests().front(), 30s);
    EXPECT_TRUE(rig.repository->calls().empty());

    // Setting a target ends the sleep early; the gate has not been opened and the clock has not
    // moved.
    rig.target();
    ASSERT_TRUE(rig.sleeper->wait_for_sleeps(2));
    EXPECT_EQ(rig.repository->calls(), std::vector<std::string>{"list_builds|org|proj|none"});
    EXPECT_EQ(rig.sleeper->requests().back(), 30s);

    // Lets the current sleep run out, which leads to the second listing.
    rig.sleeper->elapse();
    ASSERT_TRUE(rig.sleeper->wait_for_sleeps(3));
    EXPECT_EQ(rig.repository->count("list_builds"), 2u);
}

TEST(PollLoop, AFocusOrIntervalChangeReplansTheWaitFromWhenItBegan)
{
    Rig rig;
    // Set before the start so that the first cycle already lists and plans the long unfocused
    // wait.
    record_window_focus(*rig.scheduler, false);
    rig.target();
    auto const loop = rig.start();
    ASSERT_TRUE(rig.sleeper->wait_for_sleeps(1));
    EXPECT_EQ(rig.sleeper->requests().back(), 300s);

    rig.clock->advance(20s);
    record_window_focus(*rig.scheduler, true);
    ASSERT_TRUE(rig.sleeper->wait_for_sleeps(2));
    EXPECT_EQ(rig.sleeper->requests().back(), 10s); // 30 s since the cycle, 20 s of them gone
    EXPECT_EQ(rig.repository->count("list_builds"), 1u);

    rig.clock->advance(5s);
    set_poll_interval_override(*rig.scheduler, 300);
    ASSERT_TRUE(rig.sleeper->wait_for_sleeps(3));
    // 300 s from the cycle, less the 20 s and 5 s that have passed.
    EXPECT_EQ(rig.sleeper->requests().back(), 275s);

    // Focus regained after the due time has passed: the cycle runs at once.
    record_window_focus(*rig.scheduler, false);
    // The override still holds, so the wait keeps its length, but the change makes the loop plan
    // again. Waiting for each new sleep keeps two changes from merging into one and upsetting the
    // count.
    ASSERT_TRUE(rig.sleeper->wait_for_sleeps(4));
    set_poll_interval_override(*rig.scheduler, 0);
    ASSERT_TRUE(rig.sleeper->wait_for_sleeps(5));
    rig.clock->advance(40s);
    // 65 s have passed since the cycle, more than the 30 s of a focused wait.
    record_window_focus(*rig.scheduler, true);
    ASSERT_TRUE(rig.sleeper->wait_for_sleeps(6));
    EXPECT_EQ(rig.repository->count("list_builds"), 2u);
}

TEST(PollLoop, AHugeStoredIntervalSleepsInsteadOfListingAgainAndAgain)
{
    Rig rig;
    // The largest stored value must be cut to longest_wait. If it overflowed into a wait of zero
    // or less, the loop would list without pause.
    rig.scheduler = new_poll_scheduler(UINT64_MAX);
    rig.target();
    auto const loop = rig.start();
    ASSERT_TRUE(rig.sleeper->wait_for_sleeps(1));
    EXPECT_EQ(rig.sleeper->requests().front(), longest_wait);
    EXPECT_EQ(rig.repository->count("list_builds"), 1u);
}

// The gate stays closed, so stop() itself has to wake the sleeping loop. The time is taken from
// the real clock because the manual one does not move.
TEST(PollLoop, StopsPromptlyWhileAsleep)
{
    Rig rig;
    auto loop = rig.start();
    ASSERT_TRUE(rig.sleeper->wait_for_sleeps(1));
    auto const before = std::chrono::steady_clock::now();
    loop->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    // Destroying a task that has already been stopped must return as well.
    loop.reset();
}

} // namespace
} // namespace brinkel::testing
