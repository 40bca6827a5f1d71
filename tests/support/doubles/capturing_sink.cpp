/*
 * Stores events under one mutex, so several threads may record while a test reads. The readers
 * return copies, which stay valid after later events or a clear().
 */
#include "tests/support/doubles/capturing_sink.hpp"

namespace brinkel {

void CapturingSink::record(DiagEvent const& event)
{
    std::lock_guard lock(mutex_);
    // Copies the event, since the reference need only last for the call.
    events_.push_back(event);
}

std::vector<DiagEvent> CapturingSink::events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<DiagEvent> CapturingSink::events_with_message(std::string_view message) const
{
    std::lock_guard lock(mutex_);
    std::vector<DiagEvent> matching;
    for (auto const& event : events_) {
        if (event.message == message)
            matching.push_back(event);
    }
    return matching;
}

std::size_t CapturingSink::count() const
{
    std::lock_guard lock(mutex_);
    return events_.size();
}

void CapturingSink::clear()
{
    std::lock_guard lock(mutex_);
    events_.clear();
}

} // namespace brinkel
