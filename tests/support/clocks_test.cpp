/*
 * Tests the wall clock, the monotonic clock and the sleeper, both the real ones and the manual
 * doubles. The doubles are checked for exact values, since time moves there only when a test sets
 * or advances a clock, or when a sleeper linked to it sleeps. The real ones are checked only
 * against bounds, because the scheduler decides how late a thread runs.
 */
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/monotonic_clock.hpp"
#include "support/sleeper.hpp"
#include "support/wall_clock.hpp"
#include "tests/support/doubles/manual_monotonic_clock.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"
#include "tests/support/doubles/recording_sleeper.hpp"

namespace brinkel {
namespace {

using namespace std::chrono_literals;

TEST(WallClock, EpochMillisRoundDownIncludingBefore1970)
{
    struct Row {
        std::chrono::system_clock::duration since_epoch;
        std::int64_t expected_millis;
    };
    // The negative rows tell rounding down from truncation: -1 ns lies in millisecond -1, where
    // truncating would give 0, and -1,000,001 ns lies in -2. The nanosecond values convert
    // implicitly, so this compiles only where system_clock ticks at least that finely.
    Row const rows[] = {
        {0ns, 0},
        {1'700'000'000'123'456'789ns, 1'700'000'000'123},
        {999'999ns, 0},
        {-1ns, -1},
        {-1'000'001ns, -2},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.since_epoch.count());
        ManualWallClock clock(std::chrono::system_clock::time_point(row.since_epoch));
        EXPECT_EQ(clock.now_epoch_millis(), row.expected_millis);
    }
}

TEST(WallClock, ManualClockIsSetAndAdvanced)
{
    ManualWallClock clock;
    EXPECT_EQ(clock.now_epoch_millis(), 0);
    clock.set_epoch_millis(1'700'000'000'000);
    clock.advance(1500ms);
    EXPECT_EQ(clock.now_epoch_millis(), 1'700'000'001'500);
    EXPECT_EQ(clock.now(), std::chrono::system_clock::time_point(1'700'000'001'500ms));
    // Replaces the time rather than adding to it, and may move it backwards.
    clock.set(std::chrono::system_clock::time_point(5s));
    EXPECT_EQ(clock.now_epoch_millis(), 5000);
}

TEST(WallClock, SystemClockReadsTheSystemTime)
{
    SystemWallClock clock;
    // Rounded down as the reading is; otherwise a reading within the same millisecond could come
    // out below it.
    auto const before = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    auto const read = clock.now_epoch_millis();
    auto const after = std::chrono::system_clock::now();
    EXPECT_GE(read, before.time_since_epoch().count());
    EXPECT_LE(read, std::chrono::floor<std::chrono::milliseconds>(after).time_since_epoch().count());
}

TEST(MonotonicClock, ManualClockStandsStillUntilAdvanced)
{
    MonotonicInstant const start(10s);
    ManualMonotonicClock clock(start);
    EXPECT_EQ(clock.now(), start);
    // The second read shows that reading alone does not move the clock.
    EXPECT_EQ(clock.now(), start);
    clock.advance(250ms);
    clock.advance(1ns);
    EXPECT_EQ(clock.now() - start, 250'000'001ns);
    clock.set(MonotonicInstant(1h));
    EXPECT_EQ(clock.now(), MonotonicInstant(1h));
}

TEST(MonotonicClock, SteadyClockNeverGoesBack)
{
    SteadyMonotonicClock clock;
    auto previous = clock.now();
    for (int read = 0; read < 1000; ++read) {
        auto const current = clock.now();
        // Equal readings are allowed, as two reads can fall within one tick.
        ASSERT_GE(current, previous);
        previous = current;
    }
}

TEST(Sleeper, RecordingSleeperRecordsAndMovesLinkedClocks)
{
    ManualMonotonicClock monotonic(MonotonicInstant(1s));
    ManualWallClock wall;
    wall.set_epoch_millis(1'000);
    // The sleeper is given the addresses of both clocks, so they are declared before it and
    // outlive it.
    RecordingSleeper sleeper(&monotonic, &wall);

    sleeper.sleep(100ms);
    sleeper.sleep(0ms);
    sleeper.sleep(2500ms);

    EXPECT_EQ(sleeper.requests(), (std::vector<std::chrono::milliseconds>{100ms, 0ms, 2500ms}));
    EXPECT_EQ(sleeper.total(), 2600ms);
    // Starts at 1 s and moves by the total of 2,600 ms, giving 3,600 ms; the wall clock moves by
    // the same amount.
    EXPECT_EQ(monotonic.now(), MonotonicInstant(3600ms));
    EXPECT_EQ(wall.now_epoch_millis(), 3'600);
}

TEST(Sleeper, NegativeRequestIsRecordedButTimeDoesNotGoBack)
{
    ManualMonotonicClock monotonic(MonotonicInstant(1s));
    RecordingSleeper sleeper(&monotonic);
    sleeper.sleep(-5ms);
    // The request is kept as it was asked, while its effect on the clock is none.
    EXPECT_EQ(sleeper.requests(), (std::vector<std::chrono::milliseconds>{-5ms}));
    EXPECT_EQ(monotonic.now(), MonotonicInstant(1s));
}

TEST(Sleeper, RecordingSleeperWithoutClocksOnlyRecords)
{
    RecordingSleeper sleeper;
    sleeper.sleep(30s);
    EXPECT_EQ(sleeper.requests(), (std::vector<std::chrono::milliseconds>{30s}));
}

TEST(Sleeper, ThreadSleeperWaitsAtLeastTheRequest)
{
    ThreadSleeper sleeper;
    SteadyMonotonicClock clock;
    auto const before = clock.now();
    sleeper.sleep(2ms);
    // No upper bound is checked, since a sleep may overrun on a busy machine.
    EXPECT_GE(clock.now() - before, 2ms);
}

TEST(Sleeper, AWaitTooLongForTheClockStillWaitsUntilWoken)
{
    // Billions of seconds, as a hand-edited poll interval can ask: the deadline must not
    // overflow into the past and end the wait at once.
    for (auto const duration : {std::chrono::milliseconds::max(), std::chrono::milliseconds(9'300'000'000'000'000)}) {
        // The second duration is 9.3e15 ms, or 9.3e18 ns, just past the 9.22e18 that a signed
        // 64-bit count of nanoseconds can hold. It fits as milliseconds and overflows only when
        // converted, unlike the maximum, which is extreme in either unit.
        ThreadSleeper sleeper;
        WakeSignal wake;
        std::thread waker([&] {
            std::this_thread::sleep_for(50ms);
            wake.raise(WakeReason::targets);
        });
        SteadyMonotonicClock clock;
        auto const before = clock.now();
        WakeReasons const woken = sleeper.sleep_until_woken(duration, wake);
        // The waker refers to the signal of this round, so it must finish before the signal is
        // destroyed; destroying a thread that is still joinable would also end the program.
        waker.join();
        // Shows that the wait ended through the raised reason and not through a timeout.
        EXPECT_TRUE(has_reason(woken, WakeReason::targets)) << duration.count();
        EXPECT_GE(clock.now() - before, 50ms) << duration.count();
    }
}

} // namespace
} // namespace brinkel
