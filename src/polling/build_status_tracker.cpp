#include "polling/build_status_tracker.hpp"

#include <algorithm>
#include <unordered_set>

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
    // Evicting a finished build costs a write when it is listed again; evicting a running one
    // would announce its start again and lose its completion.
    std::ranges::stable_partition(*snapshots,
                                  [](BuildSnapshot const& snapshot) { return snapshot.status == BuildRunStatus::completed; });
    for (auto const& snapshot : *snapshots)
        record(snapshot.build_id, {snapshot.notified, snapshot.status, snapshot.result});
    write_pending();
}

void BuildStatusTracker::record(std::uint32_t build_id, TrackedBuildState state)
{
    auto const [entry, inserted] = states_.insert_or_assign(build_id, state);
    (void)entry;
    if (inserted)
        order_.push_back(build_id);
    // By first sight, not by id: the ids of another organisation, or of a build queued long
    // before the ones tracked, may all be lower, and such a build must not go the moment it
    // comes.
    while (order_.size() > tracked_build_limit) {
        auto const oldest = order_.front();
        states_.erase(oldest);
        // Without this the table would keep every build ever seen.
        pending_forgets_.push_back(oldest);
        order_.pop_front();
    }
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
        pending_saves_.push_back({build.id, build.pipeline_id, build.status, build.result, notified});
}

void BuildStatusTracker::write_pending()
{
    // A build saved and then evicted in the same cycle is not written at all.
    std::erase_if(pending_saves_, [&](BuildSnapshot const& snapshot) { return !states_.contains(snapshot.build_id); });
    if (store_ && (!pending_saves_.empty() || !pending_forgets_.empty()))
        (void)store_->save_build_snapshots(pending_saves_, pending_forgets_);
    pending_saves_.clear();
    pending_forgets_.clear();
}

DetectedChanges BuildStatusTracker::detect(std::span<Build const> builds, std::span<WatchTargetPref const> targets)
{
    DetectedChanges changes;
    for (auto const& build : builds)
        changes.any_unfinished = changes.any_unfinished || build.status != BuildRunStatus::completed;

    // Builds older than the newest 500 listed could only be recorded to be evicted again.
    std::uint32_t oldest_looked_at = 0;
    if (builds.size() > tracked_build_limit) {
        std::vector<std::uint32_t> ids;
        ids.reserve(builds.size());
        for (auto const& build : builds)
            ids.push_back(build.id);
        auto const cut = ids.end() - static_cast<std::ptrdiff_t>(tracked_build_limit);
        std::ranges::nth_element(ids, cut);
        oldest_looked_at = *cut;
    }

    // Recorded after the lookups, oldest queued first: a listing comes newest first, and its
    // newest build must not be the first of it to be forgotten.
    std::vector<Build const*> first_seen;
    std::unordered_set<std::uint32_t> first_seen_ids;
    for (auto const& build : builds) {
        if (build.id < oldest_looked_at)
            continue;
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
        if (!first_seen_ids.insert(build.id).second)
            continue;
        if (seeded_ && build.status == BuildRunStatus::in_progress && announces_start(build, targets)) {
            announce(build);
            changes.changed.push_back(build);
        }
        first_seen.push_back(&build);
    }
    std::ranges::sort(first_seen, {}, &Build::id);
    for (Build const* build : first_seen) {
        record(build->id, {false, build->status, build->result});
        save(*build, false);
    }
    seeded_ = true;
    write_pending();
    return changes;
}

} // namespace brinkel
