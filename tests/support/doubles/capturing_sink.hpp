#pragma once

#include <cstddef>
#include <mutex>
#include <string_view>
#include <vector>

#include "support/diagnostics.hpp"

namespace brinkel {

// A sink for tests: keeps every event it receives, in arrival order.
class CapturingSink final : public DiagSink {
public:
    void record(DiagEvent const& event) override;

    std::vector<DiagEvent> events() const;
    // The events carrying that message, in arrival order.
    std::vector<DiagEvent> events_with_message(std::string_view message) const;
    std::size_t count() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<DiagEvent> events_;
};

} // namespace brinkel
