#pragma once

#include <functional>

namespace brinkel::platform {

// Queues the task on the default main context, from any thread; it runs on the thread that
// iterates that context, after what is already queued. A task that never runs is freed with
// its context.
void call_on_main_loop(std::function<void()> task);

} // namespace brinkel::platform
