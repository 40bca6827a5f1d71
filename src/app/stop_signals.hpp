#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace brinkel {

// Turns SIGINT and SIGTERM into a call of `on_stop` on a thread of its own, so that the
// program ends through its shell's quit (with status 0) instead of dying mid-write.
// One instance at a time; the previous handlers come back when it is destroyed.
class StopSignals {
public:
    // Catches the signals from here; `on_stop` runs once `watch` has started the thread.
    explicit StopSignals(std::function<void()> on_stop);
    // A signal caught before waits for it.
    void watch();
    ~StopSignals();
    StopSignals(StopSignals const&) = delete;
    StopSignals& operator=(StopSignals const&) = delete;

private:
    std::function<void()> on_stop_;
    int read_fd_ = -1;
    std::thread watcher_;
};

// Bounds the end of the program: once armed, a teardown still running when the time is up
// (a request in flight, a stalled worker) is cut short with the given status. Nothing is
// lost by it, since preferences and cache rows are written as they change.
class QuitDeadline {
public:
    QuitDeadline() = default;
    ~QuitDeadline();
    QuitDeadline(QuitDeadline const&) = delete;
    QuitDeadline& operator=(QuitDeadline const&) = delete;

    // The first call counts; later ones change nothing. When the time is up, `instead_of_exit`
    // runs first (to hand the process over to another program); the process ends if it returns.
    void arm(std::chrono::milliseconds limit, int exit_status, std::function<void()> instead_of_exit = {});
    // The teardown finished in time: the deadline never fires after this returns.
    void disarm();

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread timer_;
};

} // namespace brinkel
