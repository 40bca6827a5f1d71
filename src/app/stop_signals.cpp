/*
 * Turns SIGINT and SIGTERM into a callback on an ordinary thread and limits how long quitting may
 * take. The handler writes a byte to a pipe, where it waits until `watch` starts the reading
 * thread, so an early signal is kept. QuitDeadline's timer thread ends the process unless `disarm`
 * comes first.
 */
#include "app/stop_signals.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace brinkel {

namespace {

constexpr char stop_byte = 's';
constexpr char wake_byte = 'w';

std::atomic<int> signal_write_fd{-1};
struct sigaction previous_interrupt {};
struct sigaction previous_terminate {};

// Only async-signal-safe calls here.
extern "C" void on_stop_signal(int)
{
    // write may change errno, which the interrupted code could be about to read.
    int const saved_errno = errno;
    int const fd = signal_write_fd.load();
    if (fd >= 0) {
        char const byte = stop_byte;
        (void)!write(fd, &byte, 1);
    }
    errno = saved_errno;
}

} // namespace

StopSignals::StopSignals(std::function<void()> on_stop) : on_stop_(std::move(on_stop))
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return; // the default handlers stay: the signals still end the process
    read_fd_ = fds[0];
    // Stored before the handlers are installed, so that the first signal already finds the pipe.
    signal_write_fd.store(fds[1]);
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous_interrupt);
    sigaction(SIGTERM, &action, &previous_terminate);
}

void StopSignals::watch()
{
    if (read_fd_ < 0 || watcher_.joinable())
        return;
    watcher_ = std::thread([this] {
        char byte = 0;
        for (;;) {
            ssize_t const got = read(read_fd_, &byte, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || byte == wake_byte)
                return;
            // Runs once for each stop byte, so two signals call it twice. It must not destroy this
            // object, as the thread would then join itself.
            on_stop_();
        }
    });
}

StopSignals::~StopSignals()
{
    if (read_fd_ < 0)
        return;
    // New signals go to the earlier handlers first. The wake byte queues behind stop bytes already
    // in the pipe, so those still reach `on_stop_` before the join ends.
    sigaction(SIGINT, &previous_interrupt, nullptr);
    sigaction(SIGTERM, &previous_terminate, nullptr);
    int const write_fd = signal_write_fd.exchange(-1);
    char const byte = wake_byte;
    (void)!write(write_fd, &byte, 1);
    if (watcher_.joinable())
        watcher_.join();
    close(write_fd);
    close(read_fd_);
}

void QuitDeadline::arm(std::chrono::milliseconds limit, int exit_status, std::function<void()> instead_of_exit)
{
    std::lock_guard lock(mutex_);
    // The first call wins: once a signal has armed 1500 ms with status 0, the later call in `run`
    // changes neither the limit nor the status.
    if (timer_.joinable() || finished_)
        return;
    timer_ = std::thread([this, limit, exit_status, instead_of_exit = std::move(instead_of_exit)] {
        std::unique_lock wait(mutex_);
        if (done_.wait_for(wait, limit, [this] { return finished_; }))
            return;
        // Still holding the lock, so that disarm cannot let the main thread do the same.
        if (instead_of_exit)
            instead_of_exit();
        // Also reached when `instead_of_exit` returns, as after a failed restart. It skips
        // destructors, which could wait on the stalled work.
        std::_Exit(exit_status);
    });
}

void QuitDeadline::disarm()
{
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    // Joined outside the lock, because the timer needs the mutex to wake and see `finished_`.
    if (timer_.joinable())
        timer_.join();
}

QuitDeadline::~QuitDeadline() { disarm(); }

} // namespace brinkel
