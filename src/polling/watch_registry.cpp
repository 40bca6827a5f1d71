/*
 * Shares the watch list between the threads that replace it and the poll loop, which works on a
 * copy taken under a shared lock.
 */
#include "polling/watch_registry.hpp"

#include <mutex>
#include <utility>

namespace brinkel {

std::vector<WatchTargetPref> WatchRegistry::watch_targets() const
{
    std::shared_lock lock(mutex_);
    return targets_;
}

void WatchRegistry::replace(std::vector<WatchTargetPref> targets)
{
    std::unique_lock lock(mutex_);
    targets_ = std::move(targets);
}

void replace_watch_targets(WatchRegistry& registry, std::vector<WatchTargetPref> targets)
{
    registry.replace(std::move(targets));
}

void register_initial_watch_targets(std::shared_ptr<WatchRegistry> registry,
                                    std::vector<WatchTargetPref> targets)
{
    // An empty list is skipped, so it cannot clear targets registered earlier.
    if (!targets.empty())
        replace_watch_targets(*registry, std::move(targets));
}

} // namespace brinkel
