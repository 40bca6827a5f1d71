#pragma once

#include <chrono>

namespace brinkel {

// Waiting, injected so that back-offs and poll intervals run instantly under test.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

class ThreadSleeper final : public Sleeper {
public:
    void sleep(std::chrono::milliseconds duration) override;
};

} // namespace brinkel
