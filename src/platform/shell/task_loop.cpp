/*
 * Hands work from posting threads to the thread inside `run` through a queue guarded by one mutex,
 * with quitting taking precedence over queued work.
 */
#include "platform/shell/task_loop.hpp"

#include <utility>

namespace brinkel::platform {

void TaskLoop::post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        if (quitting_)
            return;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void TaskLoop::quit(int exit_code)
{
    {
        std::lock_guard lock(mutex_);
        // The first quit wins; a later exit code is ignored.
        if (quitting_)
            return;
        quitting_ = true;
        exit_code_ = exit_code;
        tasks_.clear();
    }
    wake_.notify_one();
}

int TaskLoop::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quitting_ || !tasks_.empty(); });
        if (quitting_)
            return exit_code_;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        // Unlocked while the task runs, so the task itself can call `post` or `quit` without
        // deadlocking.
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace brinkel::platform
