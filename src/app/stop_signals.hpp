#pragma once

#include <functional>
#include <thread>

namespace brinkel {

// Turns SIGINT and SIGTERM into a call of `on_stop` on a thread of its own, so that the
// program ends through its shell's quit (with status 0) instead of dying mid-write.
// One instance at a time; the previous handlers come back when it is destroyed.
class StopSignals {
public:
    explicit StopSignals(std::function<void()> on_stop);
    ~StopSignals();
    StopSignals(StopSignals const&) = delete;
    StopSignals& operator=(StopSignals const&) = delete;

private:
    std::function<void()> on_stop_;
    int read_fd_ = -1;
    std::thread watcher_;
};

} // namespace brinkel
