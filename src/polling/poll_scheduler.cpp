#include "polling/poll_scheduler.hpp"

namespace brinkel {

std::shared_ptr<PollScheduler> new_poll_scheduler(std::optional<std::uint64_t> stored_interval_secs)
{
    auto scheduler = std::make_shared<PollScheduler>();
    scheduler->interval_override_secs.store(stored_interval_secs.value_or(0), std::memory_order_relaxed);
    return scheduler;
}

} // namespace brinkel
