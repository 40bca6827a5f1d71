#include "support/sleeper.hpp"

#include <thread>

namespace brinkel {

void ThreadSleeper::sleep(std::chrono::milliseconds duration)
{
    if (duration > std::chrono::milliseconds::zero())
        std::this_thread::sleep_for(duration);
}

} // namespace brinkel
