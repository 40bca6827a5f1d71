#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brinkel::platform {

// "event: NAME" and one "data: " line per line of the JSON text, then a blank line.
std::string format_server_sent_event(std::string_view name, std::string_view json_text);

// One open event stream of a window.
class EventSubscription {
public:
    void push(std::string frame);
    void close();
    // The next frame to write; a keep-alive comment after `idle` without one (so a vanished
    // reader is noticed); none once closed.
    std::optional<std::string> next(std::chrono::milliseconds idle);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> frames_;
    bool closed_ = false;
};

// Fans every back-end event out to every open stream.
class EventHub {
public:
    std::shared_ptr<EventSubscription> subscribe();
    void publish(std::string const& frame);
    void close_all();

private:
    std::mutex mutex_;
    std::vector<std::weak_ptr<EventSubscription>> subscriptions_;
    bool closed_ = false;
};

} // namespace brinkel::platform
