/*
 * Turns back-end events into server-sent event frames and queues them for each open stream. The
 * hub holds weak references only, so a stream leaves by dropping the pointer that subscribe gave
 * it. publish copies a finished frame into every live queue, and the stream's writer takes it out
 * through next. Where both locks are needed, the hub's is taken before the subscription's.
 */
#include "platform/shell/event_hub.hpp"

#include <algorithm>
#include <utility>

namespace brinkel::platform {

std::string format_server_sent_event(std::string_view name, std::string_view json_text)
{
    // A line break inside the name would end this field and start another, so both kinds are
    // dropped.
    std::string frame = "event: ";
    for (char c : name) {
        if (c != '\n' && c != '\r')
            frame += c;
    }
    frame += '\n';
    std::size_t start = 0;
    // The end is tested after the append: "a\nb" gives two data lines, and an empty text still
    // gives one.
    for (;;) {
        auto end = json_text.find('\n', start);
        auto line = json_text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        frame.append("data: ").append(line).append("\n");
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    frame += '\n';
    return frame;
}

void EventSubscription::push(std::string frame)
{
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return;
        frames_.push_back(std::move(frame));
    }
    ready_.notify_one();
}

void EventSubscription::close()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_one();
}

std::optional<std::string> EventSubscription::next(std::chrono::milliseconds idle)
{
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, idle, [&] { return closed_ || !frames_.empty(); }))
        return std::string(": keep-alive\n\n");
    // Tested before the queue, so frames still waiting at close are dropped.
    if (closed_)
        return std::nullopt;
    auto frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

std::shared_ptr<EventSubscription> EventHub::subscribe()
{
    auto subscription = std::make_shared<EventSubscription>();
    std::lock_guard lock(mutex_);
    // A stream opened after close_all starts out closed, so its first next returns none instead of
    // waiting.
    if (closed_)
        subscription->close();
    std::erase_if(subscriptions_, [](auto const& weak) { return weak.expired(); });
    subscriptions_.push_back(subscription);
    return subscription;
}

void EventHub::publish(std::string const& frame)
{
    std::lock_guard lock(mutex_);
    for (auto const& weak : subscriptions_) {
        if (auto subscription = weak.lock())
            subscription->push(frame);
    }
}

void EventHub::close_all()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto const& weak : subscriptions_) {
        if (auto subscription = weak.lock())
            subscription->close();
    }
}

} // namespace brinkel::platform
