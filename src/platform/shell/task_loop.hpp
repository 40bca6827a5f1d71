#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace brinkel::platform {

// The loop thread of a shell without a toolkit: runs posted tasks in order until `quit`.
// Tasks still queued at quit are dropped.
class TaskLoop {
public:
    void post(std::function<void()> task);
    void quit(int exit_code);
    int run();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool quitting_ = false;
    int exit_code_ = 0;
};

} // namespace brinkel::platform
