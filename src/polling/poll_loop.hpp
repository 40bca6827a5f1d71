#pragma once

// The long-lived task of build watching: list the target project's builds, detect
// changes, announce and publish them, then sleep until the next cycle is due.

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "domain/build_repository.hpp"
#include "polling/build_status_tracker.hpp"
#include "polling/poll_scheduler.hpp"
#include "polling/watch_registry.hpp"
#include "support/monotonic_clock.hpp"
#include "support/sleeper.hpp"

namespace brinkel {

struct BuildWatcher {
    BuildWatcher(std::shared_ptr<BuildRepository> repository_in, std::shared_ptr<BuildNotifier> notifier,
                 std::shared_ptr<WatchRegistry> registry_in, std::shared_ptr<BuildStatusEmitter> emitter_in)
        : repository(std::move(repository_in))
        , registry(std::move(registry_in))
        , emitter(std::move(emitter_in))
        , tracker(std::move(notifier))
    {
    }

    std::shared_ptr<BuildRepository> repository;
    std::shared_ptr<WatchRegistry> registry;
    std::shared_ptr<BuildStatusEmitter> emitter;
    std::mutex tracker_mutex; // taken by the loop only, for the length of one detection
    BuildStatusTracker tracker;
    // Restored into the tracker before its first detection; guarded by tracker_mutex.
    std::shared_ptr<BuildSnapshotStore> unrestored;
};

// The watcher; its tracker is restored from the stored snapshots before the first detection,
// on the loop's thread, so that start-up does not open the cache database.
std::shared_ptr<BuildWatcher> new_build_status_tracker(std::shared_ptr<BuildRepository> repository,
    std::shared_ptr<BuildNotifier> notifier, std::shared_ptr<WatchRegistry> registry,
    std::shared_ptr<BuildStatusEmitter> emitter, std::shared_ptr<BuildSnapshotStore> store);

// One cycle; `busy` is the previous cycle's verdict, the result the new one.
bool run_poll_cycle(PollScheduler& scheduler, BuildWatcher& watcher, bool busy);

// The override when set; else 30 s while focused, 120 s while busy, 300 s otherwise.
std::chrono::seconds choose_poll_wait(PollScheduler const& scheduler, bool busy);

struct PollLoopParts {
    std::shared_ptr<PollScheduler> scheduler;
    std::shared_ptr<BuildWatcher> watcher;
    std::shared_ptr<Sleeper> sleeper;
    std::shared_ptr<MonotonicClock> clock;
};

// Cycles until the scheduler's wake signal says stop. A wake for new targets starts the
// next cycle at once; one for focus or interval re-plans the wait from when it began.
void run_poll_loop(PollLoopParts const& parts);

// The loop on a thread of its own, stopped and joined when this goes away.
class PollLoopTask {
public:
    explicit PollLoopTask(PollLoopParts parts);
    ~PollLoopTask();
    PollLoopTask(PollLoopTask const&) = delete;
    PollLoopTask& operator=(PollLoopTask const&) = delete;

    // Returns once the loop has ended; a cycle in flight finishes first.
    void stop();

private:
    PollLoopParts parts_;
    std::thread thread_;
};

// Starts the loop; the scheduler is the caller's (the commands steer it).
std::unique_ptr<PollLoopTask> spawn_poll_scheduler(PollLoopParts parts);

} // namespace brinkel
