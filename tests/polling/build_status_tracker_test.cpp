/*
 * Feeds build listings to a BuildStatusTracker and checks what it reports as changed, what reaches
 * the notifier and which rows the snapshot store holds. restore() comes before the first detect():
 * it attaches the store and loads its rows. A tracker without rows takes its first listing
 * silently, and later listings are compared with the remembered states. Restarts are played by a
 * second tracker on the same store, so it knows only what was written. Further tests cover the
 * limit of 500 tracked builds, the notification texts and the comparison of branch names.
 */
#include <gtest/gtest.h>

#include "domain/build_branches.hpp"
#include "polling/build_status_tracker.hpp"
#include "tests/polling/polling_test_support.hpp"

namespace brinkel::testing {
namespace {

using S = BuildRunStatus;
using R = BuildResult;

// The tracker is built from the notifier, so the notifier must stay declared before it. Store and
// notifier are shared, which lets a test hand them to a second tracker.
struct Rig {
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<MemorySnapshotStore> store = std::make_shared<MemorySnapshotStore>();
    BuildStatusTracker tracker{notifier};

    // The store is empty at this point, so the tracker starts unseeded and its first listing is
    // silent.
    Rig() { tracker.restore(store); }
    DetectedChanges see(std::vector<Build> const& builds, std::vector<WatchTargetPref> const& targets = {})
    {
        return tracker.detect(builds, targets);
    }
};

std::vector<std::uint32_t> ids_of(DetectedChanges const& changes)
{
    std::vector<std::uint32_t> ids;
    for (auto const& build : changes.changed)
        ids.push_back(build.id);
    return ids;
}

TEST(BuildStatusTracker, AFreshInstallRecordsTheFirstListingSilently)
{
    Rig rig;
    EXPECT_FALSE(rig.tracker.seeded());
    // Both builds are new, yet neither counts as a change because this listing only sets the
    // starting point. The unfinished flag is still worked out, here from build 1.
    auto const changes = rig.see({build_of(1, S::in_progress), build_of(2, S::completed, R::failed)});
    EXPECT_TRUE(changes.changed.empty());
    EXPECT_TRUE(changes.any_unfinished);
    EXPECT_TRUE(rig.notifier->taken().empty());
    EXPECT_TRUE(rig.tracker.seeded());
    EXPECT_EQ(rig.store->rows.size(), 2u);
    // Silent recording leaves the mark unset, so the completion of build 1 can still be announced
    // later.
    EXPECT_FALSE(rig.store->rows[0].notified);
}

TEST(BuildStatusTracker, ARestartAnnouncesNewRunningBuildsButNotNotifiedOnes)
{
    Rig rig;
    // Build 5 failed and was announced before the restart; the last value is its notified mark.
    rig.store->rows = {{5, 3, S::completed, R::failed, true}};
    BuildStatusTracker restarted(rig.notifier);
    restarted.restore(rig.store);
    EXPECT_TRUE(restarted.seeded());
    // Build 5 equals its stored row and is no change. Build 6 is unknown to a tracker that is
    // already seeded and is running, so it is announced as started.
    auto const changes = restarted.detect(
        std::vector<Build>{build_of(5, S::completed, R::failed), build_of(6, S::in_progress)}, {});
    EXPECT_EQ(ids_of(changes), std::vector<std::uint32_t>{6});
    auto const shown = rig.notifier->taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, BuildNotificationKind::started);
}

TEST(BuildStatusTracker, AFailedRestoreStartsEmptyAndStillWrites)
{
    Rig rig;
    // A load that fails is treated like an empty store, so the next listing is again taken
    // silently. The store stays attached all the same, and the one build of that listing is saved.
    rig.store->load_failure = AppError::cache_unavailable("locked");
    BuildStatusTracker restarted(rig.notifier);
    restarted.restore(rig.store);
    EXPECT_FALSE(restarted.seeded());
    (void)restarted.detect(std::vector<Build>{build_of(1, S::in_progress)}, {});
    EXPECT_EQ(rig.store->saves, 1);
}

// One known build moving from one state to another, against a watch list.
struct TransitionCase {
    char const* name;
    Build before;
    Build after;
    std::vector<WatchTargetPref> targets;
    // Empty when the move must stay silent.
    std::optional<BuildNotificationKind> announced;
    // The mark records an announced completion. An announced start leaves it false, since
    // otherwise the completion that follows would be suppressed.
    bool notified_after;
};

class Transitions : public ::testing::TestWithParam<TransitionCase> { };

// The first listing only seeds the tracker, so whatever the notifier holds afterwards comes from
// the move to the second state. The move is reported as a change even when the watch list keeps it
// silent, and its new status is stored either way.
TEST_P(Transitions, DecideAtMostOneNotification)
{
    auto const& row = GetParam();
    Rig rig;
    (void)rig.see({row.before}, row.targets);
    auto const changes = rig.see({row.after}, row.targets);
    EXPECT_EQ(ids_of(changes), std::vector<std::uint32_t>{row.after.id});
    auto const shown = rig.notifier->taken();
    // Stops here on a mismatch, because the next check reads the first element.
    ASSERT_EQ(shown.size(), row.announced ? 1u : 0u);
    if (row.announced) {
        EXPECT_EQ(shown[0].kind, *row.announced);
    }
    EXPECT_EQ(rig.tracker.state_of(row.after.id)->notified, row.notified_after);
    EXPECT_EQ(rig.store->rows.back().notified, row.notified_after);
    EXPECT_EQ(rig.store->rows.back().status, row.after.status);
}

// Without a branch the target accepts builds of any branch.
WatchTargetPref watch(std::uint32_t pipeline, bool on_success, bool on_failure,
                      std::optional<std::string> branch = std::nullopt)
{
    return {pipeline, std::move(branch), on_success, on_failure};
}

// An empty watch list lets a start through; once the list has entries, one of them must match. For
// a completion, one entry has to fit the pipeline, the branch and the flag for the outcome
// together. In second_target_with_the_flag the first entry fits pipeline 3 but lacks the success
// flag, so the search must go on to the second. Canceled runs and completions without a result
// stay silent even with an empty list. A run that skips in_progress yields its completion alone.
INSTANTIATE_TEST_SUITE_P(Rules, Transitions, ::testing::Values(
    TransitionCase{"start_unwatched_list", build_of(1, S::not_started), build_of(1, S::in_progress), {},
                   BuildNotificationKind::started, false},
    TransitionCase{"start_of_another_pipeline", build_of(1, S::not_started), build_of(1, S::in_progress),
                   {watch(9, true, true)}, std::nullopt, false},
    TransitionCase{"failure_watched_for_success_only", build_of(1, S::in_progress),
                   build_of(1, S::completed, R::failed), {watch(3, true, false)}, std::nullopt, false},
    TransitionCase{"partial_uses_the_failure_flag", build_of(1, S::in_progress),
                   build_of(1, S::completed, R::partially_succeeded), {watch(3, false, true)},
                   BuildNotificationKind::partial, true},
    TransitionCase{"canceled_never", build_of(1, S::in_progress), build_of(1, S::completed, R::canceled), {},
                   std::nullopt, false},
    TransitionCase{"no_result_never", build_of(1, S::in_progress), build_of(1, S::completed), {}, std::nullopt,
                   false},
    TransitionCase{"straight_to_completion", build_of(1, S::not_started), build_of(1, S::completed, R::succeeded),
                   {watch(3, true, false)}, BuildNotificationKind::succeeded, true},
    TransitionCase{"second_target_with_the_flag", build_of(1, S::in_progress),
                   build_of(1, S::completed, R::succeeded), {watch(3, false, true), watch(3, true, false)},
                   BuildNotificationKind::succeeded, true},
    TransitionCase{"branch_filter_with_heads_prefix", build_of(1, S::in_progress),
                   build_of(1, S::completed, R::failed), {watch(3, false, true, "refs/heads/main")},
                   BuildNotificationKind::failed, true},
    TransitionCase{"branch_filter_with_blanks", build_of(1, S::in_progress), build_of(1, S::completed, R::failed),
                   {watch(3, false, true, "  main ")}, BuildNotificationKind::failed, true},
    TransitionCase{"branch_filter_case_matters", build_of(1, S::in_progress), build_of(1, S::completed, R::failed),
                   {watch(3, false, true, "Main")}, std::nullopt, false}),
    [](auto const& row_info) { return std::string(row_info.param.name); });

TEST(BuildStatusTracker, ACompletionIsAnnouncedOnceAndNothingRepeats)
{
    Rig rig;
    (void)rig.see({build_of(1, S::in_progress)});
    (void)rig.see({build_of(1, S::completed, R::failed)});
    // taken() also empties the notifier, so the check at the end sees only what came after this
    // point.
    EXPECT_EQ(rig.notifier->taken().size(), 1u);
    int const saves = rig.store->saves;
    // The same state again is no change and causes no write.
    auto const again = rig.see({build_of(1, S::completed, R::failed)});
    EXPECT_TRUE(again.changed.empty());
    EXPECT_FALSE(again.any_unfinished);
    EXPECT_EQ(rig.store->saves, saves);
    // Requeued into the same id (a retry of the run): the earlier notification still counts.
    (void)rig.see({build_of(1, S::in_progress)});
    (void)rig.see({build_of(1, S::completed, R::succeeded)});
    // Neither the new start nor the success is announced: the mark set by the earlier failure
    // outlasts the move back to in_progress.
    auto const shown = rig.notifier->taken();
    ASSERT_EQ(shown.size(), 0u);
}

// The mark is set whether or not the notifier succeeds. The double records the attempt before it
// fails, so the repeated listing would show up as a second entry if the tracker tried again.
TEST(BuildStatusTracker, AFailingNotifierIsNotRetried)
{
    Rig rig;
    rig.notifier->failure = AppError::internal("no service");
    (void)rig.see({build_of(1, S::in_progress)});
    (void)rig.see({build_of(1, S::completed, R::failed)});
    (void)rig.see({build_of(1, S::completed, R::failed)});
    EXPECT_EQ(rig.notifier->taken().size(), 1u);
    EXPECT_TRUE(rig.tracker.state_of(1)->notified);
}

TEST(BuildStatusTracker, KeepsTheFiveHundredFirstSeenLastAndPrunesTheStore)
{
    Rig rig;
    std::vector<Build> builds;
    // One build more than the limit. Ids ascend here while other tests list them descending, and
    // in both the lowest id of the listing is the first to go.
    for (std::uint32_t id = 1; id <= 501; ++id)
        builds.push_back(build_of(id, S::completed, R::succeeded));
    (void)rig.see(builds);
    EXPECT_EQ(rig.tracker.size(), 500u);
    EXPECT_FALSE(rig.tracker.state_of(1));
    EXPECT_TRUE(rig.tracker.state_of(2));
    EXPECT_EQ(rig.store->rows.size(), 500u);
    EXPECT_EQ(rig.store->rows.front().build_id, 2u);

    // A change to a known id does not move it: id 2 is still the next to go.
    (void)rig.see({build_of(2, S::in_progress), build_of(600, S::in_progress)});
    // Build 600 is the 501st entry, so the oldest one has to leave. That is build 2, although this
    // same listing has just changed it.
    EXPECT_FALSE(rig.tracker.state_of(2));
    // The evicted id comes back as untracked: it is announced as a start, not as a change.
    auto const back = rig.see({build_of(1, S::in_progress)});
    EXPECT_EQ(ids_of(back), std::vector<std::uint32_t>{1});
}

// Of 510 stored rows the first 10 are dropped, leaving 11 to 510. The store is cut down by
// restore() itself, without waiting for a listing.
TEST(BuildStatusTracker, ARestoreOfMoreThanFiveHundredKeepsTheLastAndPrunes)
{
    Rig rig;
    for (std::uint32_t id = 1; id <= 510; ++id)
        rig.store->rows.push_back({id, 3, S::completed, R::succeeded, true});
    BuildStatusTracker restarted(rig.notifier);
    restarted.restore(rig.store);
    EXPECT_EQ(restarted.size(), 500u);
    EXPECT_FALSE(restarted.state_of(10));
    EXPECT_TRUE(restarted.state_of(11));
    EXPECT_EQ(rig.store->rows.size(), 500u);
}

// Gives the builds from last down to first, both included. The ids are unsigned and count down, so
// first must be at least 1 for the loop to end.
std::vector<Build> completed_builds(std::uint32_t first, std::uint32_t last)
{
    std::vector<Build> builds;
    for (std::uint32_t id = last; id >= first; --id)
        builds.push_back(build_of(id, S::completed, R::succeeded));
    return builds;
}

// A watched build seen over three poll cycles, with a restart after the first, while the
// tracker is full of builds with higher ids.
struct FullTrackerCase {
    char const* name;
    std::vector<Build> tracked_before; // listed once before, newest first
    // The restart falls between the first and the second of these.
    std::vector<Build> cycles[3];
    std::uint32_t watched;
    BuildNotificationKind completion;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the row.
void PrintTo(FullTrackerCase const& row, std::ostream* out) { *out << row.name; }

class FullTracker : public ::testing::TestWithParam<FullTrackerCase> { };

// The tracker is full before the watched build appears, so each first sight pushes another build
// out. The restarted tracker has only the stored rows, so the order of first sight has to survive
// in them; if it were lost, the watched build could be evicted and its start announced twice.
TEST_P(FullTracker, AnnouncesTheStartOnceAndTheCompletion)
{
    auto const& row = GetParam();
    Rig rig;
    (void)rig.see(row.tracked_before);
    ASSERT_EQ(rig.tracker.size(), tracked_build_limit);
    ASSERT_TRUE(rig.notifier->taken().empty());

    (void)rig.see(row.cycles[0]);
    BuildStatusTracker restarted(rig.notifier);
    restarted.restore(rig.store);
    (void)restarted.detect(row.cycles[1], {});
    (void)restarted.detect(row.cycles[2], {});

    std::vector<BuildNotificationKind> kinds;
    for (auto const& shown : rig.notifier->taken()) {
        kinds.push_back(shown.kind);
        // The body carries the build id, so this also shows that the other listed builds stay
        // silent, among them 1501, which is completed when first seen.
        EXPECT_EQ(shown.body, "#20240501." + std::to_string(row.watched) + " · main");
    }
    EXPECT_EQ(kinds, (std::vector<BuildNotificationKind>{BuildNotificationKind::started, row.completion}));
    EXPECT_EQ(restarted.size(), tracked_build_limit);
    EXPECT_EQ(rig.store->rows.size(), tracked_build_limit);
}

// In the first row build 7 takes the place of 10001 and build 8 that of 10002, so 7 is still
// tracked when it completes. Evicting by lowest id would drop 7 at once and announce its start
// again in the next cycle. In the second row 900 and 1501 replace 1001 and 1002, then 1502
// replaces 1003, and 900 stays.
INSTANTIATE_TEST_SUITE_P(Watching, FullTracker, ::testing::Values(
    // Build ids are the organisation's: another one's may all be lower.
    FullTrackerCase{"after_a_switch_to_lower_ids", completed_builds(10'001, 10'500),
                    {{build_of(7, S::in_progress)},
                     {build_of(8, S::not_started), build_of(7, S::in_progress)},
                     {build_of(8, S::not_started), build_of(7, S::completed, R::succeeded)}},
                    7, BuildNotificationKind::succeeded},
    FullTrackerCase{"a_long_run_queued_before_the_latest_500", completed_builds(1'001, 1'500),
                    {{build_of(1'501, S::completed, R::succeeded), build_of(900, S::in_progress)},
                     {build_of(1'502, S::not_started), build_of(1'501, S::completed, R::succeeded),
                      build_of(900, S::in_progress)},
                     {build_of(1'502, S::not_started), build_of(1'501, S::completed, R::succeeded),
                      build_of(900, S::completed, R::failed)}},
                    900, BuildNotificationKind::failed}),
    [](auto const& row_info) { return std::string(row_info.param.name); });

TEST(BuildStatusTracker, ANewestFirstListingForgetsItsOldestBuildFirst)
{
    Rig rig;
    (void)rig.see(completed_builds(1'001, 1'500));
    // The window of 500 slides by one: 1001 is no longer listed and 1501 is new at the front. The
    // single first sight pushes out 1001, the lowest id of the first listing.
    auto next = completed_builds(1'002, 1'500);
    next.insert(next.begin(), build_of(1'501, S::in_progress));
    (void)rig.see(next);
    EXPECT_FALSE(rig.tracker.state_of(1'001));
    EXPECT_TRUE(rig.tracker.state_of(1'500));
    // Listed again unchanged, nothing is seen for the first time, so nothing is written.
    int const batches = rig.store->batches;
    EXPECT_TRUE(rig.see(next).changed.empty());
    EXPECT_EQ(rig.store->batches, batches);
}

TEST(BuildNotifications, TitlesBodiesAndKinds)
{
    struct Case {
        Build build;
        std::string title;
        BuildNotificationKind kind;
    };
    // The last two kinds have texts of their own, although the tracker announces neither of those
    // moves.
    std::vector<Case> const cases{
        {build_of(3, S::in_progress), "파이프라인 실행 시작 · CI", BuildNotificationKind::started},
        {build_of(3, S::completed, R::succeeded), "빌드 성공 · CI", BuildNotificationKind::succeeded},
        {build_of(3, S::completed, R::failed), "빌드 실패 · CI", BuildNotificationKind::failed},
        {build_of(3, S::completed, R::partially_succeeded), "빌드 부분 성공 · CI", BuildNotificationKind::partial},
        {build_of(3, S::completed, R::canceled), "빌드 취소됨 · CI", BuildNotificationKind::canceled},
        {build_of(3, S::completed), "빌드 완료 · CI", BuildNotificationKind::completed},
    };
    for (auto const& row : cases) {
        auto const notification = build_notification_from_build(row.build);
        EXPECT_EQ(notification.title, row.title);
        EXPECT_EQ(notification.kind, row.kind);
        EXPECT_EQ(notification.body, "#20240501.3 · main");
        EXPECT_EQ(notification.name, "CI");
    }
}

// Blanks around the name go first, then the heads prefix, as often as it is repeated. Case still
// counts, and other prefixes such as refs/tags/ stay part of the name.
TEST(BranchNames, MatchIgnoringHeadsPrefixesAndBlanks)
{
    EXPECT_TRUE(branch_names_match_ignoring_heads_prefix(" refs/heads/main ", "main"));
    EXPECT_TRUE(branch_names_match_ignoring_heads_prefix("refs/heads/refs/heads/x", "x"));
    EXPECT_FALSE(branch_names_match_ignoring_heads_prefix("Main", "main"));
    EXPECT_FALSE(branch_names_match_ignoring_heads_prefix("refs/tags/main", "main"));
}

} // namespace
} // namespace brinkel::testing
