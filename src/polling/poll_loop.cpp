/*
 * Runs build watching as a loop on its own thread: read the target, list its builds, let the
 * tracker detect changes, emit them, then sleep. The verdict of a cycle, busy or not, helps choose
 * the wait that follows and is passed into the next cycle. Other threads steer the loop through
 * the scheduler's wake signal, which can cut a sleep short or end the loop.
 */
#include "polling/poll_loop.hpp"

#include <algorithm>
#include <utility>

#include "support/diagnostics.hpp"

namespace brinkel {

namespace {

using std::chrono::seconds;

constexpr seconds focused_wait{30};
constexpr seconds busy_wait{120};
constexpr seconds idle_wait{300};

} // namespace

std::shared_ptr<BuildWatcher> new_build_status_tracker(std::shared_ptr<BuildRepository> repository,
    std::shared_ptr<BuildNotifier> notifier, std::shared_ptr<WatchRegistry> registry,
    std::shared_ptr<BuildStatusEmitter> emitter, std::shared_ptr<BuildSnapshotStore> store)
{
    auto watcher = std::make_shared<BuildWatcher>(std::move(repository), std::move(notifier), std::move(registry),
                                                  std::move(emitter));
    // Only parked here; the first cycle whose listing succeeds moves it into the tracker.
    watcher->unrestored = std::move(store);
    return watcher;
}

bool run_poll_cycle(PollScheduler& scheduler, BuildWatcher& watcher, bool busy)
{
    auto const target = scheduler_target(scheduler);
    // With no target nothing is listed, so the previous verdict stands.
    if (!target)
        return busy;
    // The view points into target's own string, so target has to outlive the listing call.
    std::optional<std::string_view> branch;
    if (target->branch)
        branch = *target->branch;
    auto const builds = watcher.repository->list_builds(target->org, target->project, branch);
    if (!builds) {
        diag_debug(polling_target, "빌드 폴링 실패", {{"error", app_error_message(builds.error())}});
        return builds.error().kind() == AppErrorKind::ado_rate_limited;
    }
    auto const targets = watcher.registry->watch_targets();
    DetectedChanges changes;
    {
        std::lock_guard lock(watcher.tracker_mutex);
        if (watcher.unrestored)
            watcher.tracker.restore(std::exchange(watcher.unrestored, nullptr));
        changes = watcher.tracker.detect(*builds, targets);
    }
    if (!changes.changed.empty()) {
        if (auto dropped = watcher.repository->invalidate_pipeline_cache(target->org); !dropped)
            diag_debug(polling_target, "Pipeline cache invalidation failed",
                       {{"error", app_error_message(dropped.error())}});
    }
    for (auto const& build : changes.changed)
        watcher.emitter->emit(build);
    return changes.any_unfinished;
}

seconds choose_poll_wait(PollScheduler const& scheduler, bool busy)
{
    // A nonzero override wins over focus and busy. The minimum is taken in unsigned 64 bits, so a
    // huge value becomes longest_wait and not a negative duration.
    if (auto const override_secs = scheduler.interval_override_secs.load(std::memory_order_relaxed)) {
        constexpr auto longest = std::chrono::duration_cast<seconds>(longest_wait).count();
        return seconds(std::min<std::uint64_t>(override_secs, longest));
    }
    if (scheduler.focus_flag.load(std::memory_order_relaxed) != 0)
        return focused_wait;
    return busy ? busy_wait : idle_wait;
}

void run_poll_loop(PollLoopParts const& parts)
{
    PollScheduler& scheduler = *parts.scheduler;
    bool busy = false;
    for (;;) {
        // What woke the loop before this cycle reads its inputs is answered by the cycle.
        if (has_reason(scheduler.wake.take(), WakeReason::stop))
            return;
        busy = run_poll_cycle(scheduler, *parts.watcher, busy);
        auto const slept_from = parts.clock->now();
        // A wake that does not end the wait recomputes the due time against the same start. Say
        // the wait is 300 s, idle and unfocused: if focus comes after 10 s, due drops to 30 s and
        // 20 s remain; after 100 s the next cycle starts at once.
        for (;;) {
            auto const elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(parts.clock->now() - slept_from);
            auto const due = std::chrono::duration_cast<std::chrono::milliseconds>(choose_poll_wait(scheduler, busy));
            if (elapsed >= due)
                break;
            WakeReasons const woken = parts.sleeper->sleep_until_woken(due - elapsed, scheduler.wake);
            if (has_reason(woken, WakeReason::stop))
                return;
            if (woken == 0 || has_reason(woken, WakeReason::targets))
                break;
        }
    }
}

PollLoopTask::PollLoopTask(PollLoopParts parts) : parts_(std::move(parts))
{
    // The thread works on its own copy of the shared pointers, which keeps the parts alive while
    // it runs.
    thread_ = std::thread([parts = parts_] { run_poll_loop(parts); });
}

PollLoopTask::~PollLoopTask() { stop(); }

// The signal has to come before the join, which otherwise waits for a loop that has no reason to
// end. The joinable() test lets the destructor follow an explicit stop.
void PollLoopTask::stop()
{
    parts_.scheduler->wake.raise(WakeReason::stop);
    if (thread_.joinable())
        thread_.join();
}

std::unique_ptr<PollLoopTask> spawn_poll_scheduler(PollLoopParts parts)
{
    return std::make_unique<PollLoopTask>(std::move(parts));
}

} // namespace brinkel
