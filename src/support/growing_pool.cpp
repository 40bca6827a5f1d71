#include "support/growing_pool.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

namespace brinkel {
namespace {

std::atomic<void (*)()> worker_idle_hook{nullptr};
std::atomic<void (*)()> worker_start_hook{nullptr};
constexpr std::chrono::milliseconds idle_release_delay{1000};
constexpr std::chrono::seconds idle_settle_time{2};

} // namespace

void set_worker_idle_hook(void (*hook)()) { worker_idle_hook.store(hook); }

void set_worker_start_hook(void (*hook)()) { worker_start_hook.store(hook); }

void prepare_worker_thread()
{
    if (auto const hook = worker_start_hook.load())
        hook();
}

GrowingPool::GrowingPool(std::size_t max_threads) : max_threads_(std::max<std::size_t>(max_threads, 1)) { }

GrowingPool::~GrowingPool() { join(); }

void GrowingPool::post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        tasks_.push_back(std::move(task));
        // Every idle or starting worker may already be promised to an earlier task: count the queue.
        if (tasks_.size() > idle_ + starting_ && threads_.size() < max_threads_)
            start_worker();
    }
    wake_.notify_one();
}

void GrowingPool::start_spare()
{
    std::lock_guard lock(mutex_);
    if (!stopping_ && tasks_.size() >= idle_ + starting_ && threads_.size() < max_threads_)
        start_worker();
}

void GrowingPool::start_worker()
{
    ++starting_;
    threads_.emplace_back([this] { work(); });
}

void GrowingPool::join()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (auto& thread : threads)
        thread.join();
}

std::size_t GrowingPool::started_threads() const
{
    std::lock_guard lock(mutex_);
    return threads_.size();
}

std::size_t GrowingPool::idle_threads() const
{
    std::lock_guard lock(mutex_);
    return idle_;
}

void GrowingPool::work()
{
    prepare_worker_thread();
    auto const ready = [this] { return !tasks_.empty() || stopping_; };
    std::unique_lock lock(mutex_);
    --starting_;
    // The hook runs once when the worker has had no task for a moment, and once more when it
    // stays idle: what other threads freed of its memory since then is handed back too. Not at
    // once after a task: the reads of one user action come in a burst, and pages handed back
    // between two of them are faulted in again by the next, while handing them back interrupts
    // every other thread of the program.
    int releases_due = 0;
    for (;;) {
        auto const hook = worker_idle_hook.load();
        ++idle_;
        if (hook != nullptr && releases_due > 0) {
            auto const quiet = releases_due == 2 ? idle_release_delay : idle_settle_time;
            if (!wake_.wait_for(lock, quiet, ready)) {
                --idle_;
                --releases_due;
                lock.unlock();
                hook();
                lock.lock();
                continue;
            }
        }
        wake_.wait(lock, ready);
        --idle_;
        if (tasks_.empty())
            return;
        {
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
        } // what the task held is freed before the hook runs
        lock.lock();
        releases_due = 2;
    }
}

} // namespace brinkel
