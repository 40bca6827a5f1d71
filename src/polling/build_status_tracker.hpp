#pragma once

// What the poll loop remembers of each build, so that it announces a watched pipeline's
// start and completion once, also across restarts (through the stored snapshots).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <deque>
#include <span>
#include <unordered_map>
#include <vector>

#include "domain/build.hpp"
#include "domain/build_snapshot_store.hpp"
#include "domain/watch_target_pref.hpp"
#include "polling/build_notification.hpp"

namespace brinkel {

inline constexpr std::string_view polling_target = "brinkel_lib::polling::scheduler";
inline constexpr std::size_t tracked_build_limit = 500;

struct TrackedBuildState {
    bool notified = false; // a completion notification was attempted
    BuildRunStatus status = BuildRunStatus::not_started;
    std::optional<BuildResult> result;

    bool operator==(TrackedBuildState const&) const = default;
};

struct DetectedChanges {
    std::vector<Build> changed; // in listing order
    bool any_unfinished = false;
};

// Not thread-safe: the poll loop alone uses it, under its own mutex.
class BuildStatusTracker {
public:
    explicit BuildStatusTracker(std::shared_ptr<BuildNotifier> notifier) : notifier_(std::move(notifier)) { }

    // Seeds from the stored snapshots (seeded when there are any) and keeps the store for
    // later writes; a failed load leaves the tracker empty and unseeded. The table does not
    // keep when each build was first seen: finished builds count as seen before unfinished
    // ones, so that a running build is the last to be forgotten.
    void restore(std::shared_ptr<BuildSnapshotStore> store);
    // Beyond 500 builds the first seen are forgotten, here and, at the end of the restore or
    // detection, in the store. A known build keeps its place.
    void record(std::uint32_t build_id, TrackedBuildState state);
    // Looks at the newest 500 builds of the listing only; the builds it sees for the first
    // time count as seen in queue order (by id), whatever order the listing has. What
    // changed is written to the store in one call.
    DetectedChanges detect(std::span<Build const> builds, std::span<WatchTargetPref const> targets);

    bool seeded() const { return seeded_; }
    std::optional<TrackedBuildState> state_of(std::uint32_t build_id) const;
    std::size_t size() const { return order_.size(); }

private:
    void announce(Build const& build);
    void save(Build const& build, bool notified);
    void write_pending();

    std::unordered_map<std::uint32_t, TrackedBuildState> states_;
    std::deque<std::uint32_t> order_; // by first sight, oldest first
    std::vector<BuildSnapshot> pending_saves_;
    std::vector<std::uint32_t> pending_forgets_;
    bool seeded_ = false;
    std::shared_ptr<BuildNotifier> notifier_;
    std::shared_ptr<BuildSnapshotStore> store_;
};

// Whether a target names the build's pipeline and, when it has one, the build's branch.
bool watch_target_matches(WatchTargetPref const& target, Build const& build);

} // namespace brinkel
