#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace brinkel::platform {

// The loopback server's workers, started one at a time as requests find none idle, up to
// `max_threads`; beyond that, requests wait their turn. A page holds a worker for each open
// event stream, so the bound must be generous, but starting all of them up front would
// delay the first answer.
class GrowingTaskQueue final : public httplib::TaskQueue {
public:
    explicit GrowingTaskQueue(std::size_t max_threads);
    ~GrowingTaskQueue() override;
    GrowingTaskQueue(GrowingTaskQueue const&) = delete;
    GrowingTaskQueue& operator=(GrowingTaskQueue const&) = delete;

    void enqueue(std::function<void()> task) override;
    // Runs what is queued, then joins every worker.
    void shutdown() override;

    std::size_t started_threads() const;
    std::size_t idle_threads() const;

private:
    void work();

    std::size_t const max_threads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace brinkel::platform
