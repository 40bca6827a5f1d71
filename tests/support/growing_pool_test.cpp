/*
 * Exercises how the pool grows, reuses idle workers, starts spares, shuts down and runs its hooks.
 * Some tests hold tasks at a Gate to keep workers busy while thread counts are read; others spin
 * on an atomic flag the task sets. The hooks are set through free functions, not on one pool, so a
 * test sets its hook before it builds the pool and clears it once the pool is gone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "support/growing_pool.hpp"

namespace brinkel {
namespace {

// Holds every task that waits on it until opened.
class Gate {
public:
    void wait()
    {
        std::unique_lock lock(mutex_);
        // Counts arrivals and never goes down, so wait_for_waiters() means tasks that have arrived
        // so far, not those still held.
        ++waiting_;
        // Tasks and the test wait on the same condition variable, so waking just one could wake
        // the wrong one.
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void wait_for_waiters(int count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= count; });
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

TEST(GrowingPool, StartsAWorkerPerWaitingTaskUpToItsBoundAndRunsTheRestLater)
{
    GrowingPool queue(3);
    EXPECT_EQ(queue.started_threads(), 0U);
    Gate gate;
    std::atomic<int> finished{0};
    for (int i = 0; i < 5; ++i) {
        queue.post([&] {
            gate.wait();
            ++finished;
        });
    }
    // Three of the five tasks now hold all the workers; the other two stay queued until the gate
    // opens.
    gate.wait_for_waiters(3);
    EXPECT_EQ(queue.started_threads(), 3U);
    gate.open();
    // The tasks refer to gate and finished, which are destroyed before the pool, so they must end
    // before the scope does.
    queue.join();
    EXPECT_EQ(finished.load(), 5);
}

TEST(GrowingPool, AnIdleWorkerTakesTheNextTask)
{
    GrowingPool queue(8);
    for (int i = 0; i < 3; ++i) {
        std::atomic<bool> ran{false};
        queue.post([&] { ran = true; });
        // Waiting for the flag alone is not enough: the worker must be idle again, or the next
        // post could start a second one.
        while (!ran || queue.idle_threads() != 1)
            std::this_thread::yield();
    }
    EXPECT_EQ(queue.started_threads(), 1U);
}

TEST(GrowingPool, ASpareStartsOnlyWhileNoWorkerIsFreeAndTakesTheNextTask)
{
    GrowingPool queue(8);
    queue.start_spare();
    queue.start_spare(); // the first is starting or idle: it will take the next task
    EXPECT_EQ(queue.started_threads(), 1U);

    Gate gate;
    queue.post([&] { gate.wait(); });
    gate.wait_for_waiters(1);
    EXPECT_EQ(queue.started_threads(), 1U);

    // The one worker is busy: a spare is started for what comes next, and that takes it.
    queue.start_spare();
    EXPECT_EQ(queue.started_threads(), 2U);
    std::atomic<bool> ran{false};
    queue.post([&] { ran = true; });
    // The first worker is still held at the gate, so only the spare can run this.
    while (!ran)
        std::this_thread::yield();
    EXPECT_EQ(queue.started_threads(), 2U);
    gate.open();
    queue.join();
}

TEST(GrowingPool, NoSpareBeyondTheBoundOrAfterJoin)
{
    GrowingPool queue(1);
    Gate gate;
    queue.post([&] { gate.wait(); });
    gate.wait_for_waiters(1);
    queue.start_spare();
    EXPECT_EQ(queue.started_threads(), 1U);
    gate.open();
    queue.join();
    queue.start_spare();
    // Join brings the count to 0, and the spare asked for afterwards does not start.
    EXPECT_EQ(queue.started_threads(), 0U);
}

TEST(GrowingPool, ShutdownRunsWhatIsQueued)
{
    std::atomic<int> finished{0};
    {
        // The inner scope destroys the pool, and that must finish the queued tasks before the
        // count is read.
        GrowingPool queue(1);
        for (int i = 0; i < 4; ++i)
            queue.post([&] { ++finished; });
    }
    EXPECT_EQ(finished.load(), 4);
}

// The hook is a plain function with nothing captured, so its counter lives at namespace scope and
// the test resets it.
std::atomic<int> idle_hook_calls{0};
void count_idle_hook() { ++idle_hook_calls; }

// The tasks of one burst, each posted as the one before ends, find the hook not yet run; once
// the burst is over it runs twice, after a quiet second and again later, and no more.
TEST(GrowingPool, AWorkerRunsTheIdleHookOnlyOnceItsBurstOfTasksIsOverAndOnceMoreLater)
{
    set_worker_idle_hook(&count_idle_hook);
    idle_hook_calls = 0;
    {
        GrowingPool queue(1);
        std::vector<int> seen;
        for (int i = 0; i < 3; ++i) {
            std::atomic<bool> done{false};
            queue.post([&] {
                // Recorded before done is set, so the test thread may read seen once it has
                // observed done.
                seen.push_back(idle_hook_calls.load());
                done = true;
            });
            while (!done)
                std::this_thread::yield();
        }
        EXPECT_EQ(seen, (std::vector<int>{0, 0, 0}));
        // The deadline only bounds a failing run; a passing one leaves the loop at the second
        // call.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (idle_hook_calls.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(idle_hook_calls.load(), 2);
        // Idle for good now: no third hand-back until a task comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        EXPECT_EQ(idle_hook_calls.load(), 2);
    }
    set_worker_idle_hook(nullptr);
}

std::atomic<int> start_hook_calls{0};
void count_start_hook() { ++start_hook_calls; }

TEST(GrowingPool, AWorkerRunsTheStartHookOnceAsItStartsBeforeAnyTask)
{
    set_worker_start_hook(&count_start_hook);
    start_hook_calls = 0;
    {
        GrowingPool queue(2);
        queue.start_spare();
        while (queue.idle_threads() != 1)
            std::this_thread::yield();
        EXPECT_EQ(start_hook_calls.load(), 1);
        // The counter never yields -1, so that value would show that the task stored no reading.
        std::atomic<int> seen_by_task{-1};
        std::atomic<bool> ran{false};
        queue.post([&] {
            seen_by_task = start_hook_calls.load();
            ran = true;
        });
        while (!ran)
            std::this_thread::yield();
        EXPECT_EQ(seen_by_task.load(), 1);
        EXPECT_EQ(queue.started_threads(), 1U);
    }
    set_worker_start_hook(nullptr);
    EXPECT_EQ(start_hook_calls.load(), 1);
}

} // namespace
} // namespace brinkel
