#include "polling/build_status_tracker.hpp"

#include "domain/build_branches.hpp"
#include "support/diagnostics.hpp"

namespace brinkel {

namespace {

bool announces_start(Build const& build, std::span<WatchTargetPref const> targets)
{
    if (targets.empty())
        return true;
    for (auto const& target : targets) {
        if (watch_target_matches(target, build))
            return true;
    }
    return false;
}

// Canceled runs, runs without a result and cancelling runs are never announced.
bool announces_completion(Build const& build, std::span<WatchTargetPref const> targets)
{
    if (build.status != BuildRunStatus::completed || !build.result || *build.result == BuildResult::canceled)
        return false;
    if (targets.empty())
        return true;
    bool const success = *build.result == BuildResult::succeeded;
    for (auto const& target : targets) {
        if (watch_target_matches(target, build) && (success ? target.notify_on_success : target.notify_on_failure))
            return true;
    }
    return false;
}

} // namespace

bool watch_target_matches(WatchTargetPref const& target, Build const& build)
{
    if (target.pipeline_id != build.pipeline_id)
        return false;
    return !target.branch_filter || branch_names_match_ignoring_heads_prefix(*target.branch_filter, build.branch);
}

void BuildStatusTracker::restore(std::shared_ptr<BuildSnapshotStore> store)
{
    store_ = std::move(store);
    auto snapshots = store_->load_build_snapshots();
    if (!snapshots) {
        diag_debug(polling_target, "빌드 스냅샷 복원 실패 — 메모리로만 추적합니다",
                   {{"error", app_error_message(snapshots.error())}});
        return;
    }
    seeded_ = !snapshots->empty();
    for (auto const& snapshot : *snapshots)
        record(snapshot.build_id, {snapshot.notified, snapshot.status, snapshot.result});
}

void BuildStatusTracker::record(std::uint32_t build_id, TrackedBuildState state)
{
    auto const [entry, inserted] = states_.insert_or_assign(build_id, state);
    (void)entry;
    if (inserted)
        order_.push_back(build_id);
    std::vector<std::uint32_t> evicted;
    while (order_.size() > tracked_build_limit) {
        evicted.push_back(order_.front());
        states_.erase(order_.front());
        order_.pop_front();
    }
    // Without this the table would keep every build ever seen.
    if (!evicted.empty() && store_)
        (void)store_->forget_build_snapshots(evicted);
}

std::optional<TrackedBuildState> BuildStatusTracker::state_of(std::uint32_t build_id) const
{
    auto const found = states_.find(build_id);
    if (found == states_.end())
        return std::nullopt;
    return found->second;
}

void BuildStatusTracker::announce(Build const& build)
{
    (void)notifier_->notify(build_notification_from_build(build));
}

void BuildStatusTracker::save(Build const& build, bool notified)
{
    if (store_)
        (void)store_->save_build_snapshot({build.id, build.pipeline_id, build.status, build.result, notified});
}

DetectedChanges BuildStatusTracker::detect(std::span<Build const> builds, std::span<WatchTargetPref const> targets)
{
    DetectedChanges changes;
    for (auto const& build : builds)
        changes.any_unfinished = changes.any_unfinished || build.status != BuildRunStatus::completed;

    for (auto const& build : builds) {
        auto const found = states_.find(build.id);
        if (found != states_.end()) {
            TrackedBuildState& known = found->second;
            if (known.status == build.status && known.result == build.result)
                continue;
            bool const start = known.status == BuildRunStatus::not_started &&
                               build.status == BuildRunStatus::in_progress && announces_start(build, targets);
            bool const completion = !start && !known.notified && announces_completion(build, targets);
            if (start || completion)
                announce(build);
            known = {known.notified || completion, build.status, build.result};
            save(build, known.notified);
            changes.changed.push_back(build);
            continue;
        }
        if (seeded_ && build.status == BuildRunStatus::in_progress && announces_start(build, targets)) {
            announce(build);
            changes.changed.push_back(build);
        }
        record(build.id, {false, build.status, build.result});
        save(build, false);
    }
    seeded_ = true;
    return changes;
}

} // namespace brinkel
