#pragma once

#include <memory>
#include <shared_mutex>
#include <vector>

#include "domain/watch_target_pref.hpp"

namespace brinkel {

// The pipelines the user watches. They only decide which changes are announced, never
// what is fetched. The list is replaced as a whole, never edited in place.
class WatchRegistry {
public:
    std::vector<WatchTargetPref> watch_targets() const;
    void replace(std::vector<WatchTargetPref> targets);

private:
    mutable std::shared_mutex mutex_;
    std::vector<WatchTargetPref> targets_;
};

// A list replaced while a poll cycle runs takes effect from the next cycle.
void replace_watch_targets(WatchRegistry& registry, std::vector<WatchTargetPref> targets);

// The start-up step that hands the stored list to the registry; an empty list leaves it
// as it is.
void register_initial_watch_targets(std::shared_ptr<WatchRegistry> registry,
                                    std::vector<WatchTargetPref> targets);

} // namespace brinkel
