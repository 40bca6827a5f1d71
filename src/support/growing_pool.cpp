#include "support/growing_pool.hpp"

#include <algorithm>
#include <utility>

namespace brinkel {

GrowingPool::GrowingPool(std::size_t max_threads) : max_threads_(std::max<std::size_t>(max_threads, 1)) { }

GrowingPool::~GrowingPool() { join(); }

void GrowingPool::post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        tasks_.push_back(std::move(task));
        // Every idle worker may already be promised to an earlier task: count the queue.
        if (tasks_.size() > idle_ && threads_.size() < max_threads_)
            threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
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
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return !tasks_.empty() || stopping_; });
        --idle_;
        if (tasks_.empty())
            return;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace brinkel
