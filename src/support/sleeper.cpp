/*
 * Caps each wait at longest_wait, then passes it to the standard library's thread sleep or, as a
 * steady-clock deadline, to the wake signal.
 */
#include "support/sleeper.hpp"

#include <algorithm>
#include <thread>

namespace brinkel {

void ThreadSleeper::sleep(std::chrono::milliseconds duration)
{
    if (duration > std::chrono::milliseconds::zero())
        std::this_thread::sleep_for(std::min(duration, longest_wait));
}

WakeReasons ThreadSleeper::sleep_until_woken(std::chrono::milliseconds duration, WakeSignal& wake)
{
    return wake.wait_until(std::chrono::steady_clock::now() + std::min(duration, longest_wait));
}

} // namespace brinkel
