#pragma once

#include <memory>

#include "polling/poll_scheduler.hpp"
#include "polling/watch_registry.hpp"

namespace brinkel {

// What the commands and the window events reach of build watching, managed once start-up
// has made it.
struct PollingState {
    std::shared_ptr<WatchRegistry> registry;
    std::shared_ptr<PollScheduler> scheduler;
};

} // namespace brinkel
