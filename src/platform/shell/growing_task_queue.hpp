#pragma once

#include <cstddef>
#include <functional>

#include <httplib.h>

#include "support/growing_pool.hpp"

namespace brinkel::platform {

// The loopback server's workers. A page holds a worker for each open event stream, so the
// bound must be generous, but starting all of them up front would delay the first answer.
class GrowingTaskQueue final : public httplib::TaskQueue {
public:
    explicit GrowingTaskQueue(std::size_t max_threads) : pool_(max_threads) { }

    void enqueue(std::function<void()> task) override { pool_.post(std::move(task)); }
    // Runs what is queued, then joins every worker.
    void shutdown() override { pool_.join(); }

    std::size_t started_threads() const { return pool_.started_threads(); }
    std::size_t idle_threads() const { return pool_.idle_threads(); }

private:
    GrowingPool pool_;
};

} // namespace brinkel::platform
