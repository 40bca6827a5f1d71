#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brinkel {

// Worker threads started one at a time, as tasks find none idle, up to `max_threads`;
// beyond that, tasks wait their turn. A task that waits on the network then never keeps a
// quick one waiting while the bound is far off, and nothing is started before it is needed.
class GrowingPool {
public:
    explicit GrowingPool(std::size_t max_threads);
    ~GrowingPool();
    GrowingPool(GrowingPool const&) = delete;
    GrowingPool& operator=(GrowingPool const&) = delete;

    void post(std::function<void()> task);
    // Starts a worker ahead of the next task unless one is idle or starting already: for a
    // pool whose first task someone waits on, so that it finds a thread rather than makes one.
    void start_spare();
    // Runs what is queued, then joins every worker; later tasks are dropped.
    void join();

    std::size_t started_threads() const;
    std::size_t idle_threads() const;

private:
    void start_worker(); // with mutex_ held
    void work();

    std::size_t const max_threads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    std::size_t starting_ = 0; // started, not yet waiting for a task
    bool stopping_ = false;
};

// Run by a worker of any pool once it has had no task for a second after its last one, and
// again once it has stayed idle two seconds more: the program hands the memory that worker
// freed back to the system there. Set once, before any pool starts; none by default.
void set_worker_idle_hook(void (*hook)());

// Run by a worker of any pool as it starts, before it waits for its first task, and by any
// other thread that calls `prepare_worker_thread`: the program makes the thread's allocator
// heap there, so that the first task of a worker started ahead does not. Set once, before any
// pool starts; none by default.
void set_worker_start_hook(void (*hook)());
void prepare_worker_thread();

} // namespace brinkel
