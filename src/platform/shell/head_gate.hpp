#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brinkel::platform {

// Holds accepted connections until their request head has arrived whole, on one thread for
// all of them, so a client that sends its head slowly holds no worker and is dropped at the
// deadline (408). A request line or head beyond the bounds is answered 414 or 431 and what
// follows is read away unkept. A complete head goes to `ready` with the bytes received so far
// (the head, maybe the start of a body; a small body whole); `ready` then owns the socket.
class HeadGate {
public:
    using Ready = std::function<void(int socket, std::string received)>;

    HeadGate(std::chrono::milliseconds deadline, Ready ready);
    ~HeadGate();
    HeadGate(HeadGate const&) = delete;
    HeadGate& operator=(HeadGate const&) = delete;

    // Takes the socket over; closed at once once the gate is stopped.
    void admit(int socket);
    // Closes every waiting connection and joins the thread; `ready` is not called after.
    void stop();

private:
    struct Waiting {
        int socket;
        std::string received;
        std::chrono::steady_clock::time_point deadline;
        bool answered = false; // refused: the rest is read and dropped until the peer closes
        std::size_t body_to_come = 0; // of a small body after a whole head
    };

    void run();
    void wake();
    // False once the connection is done with (handed over or closed).
    bool take_input(Waiting& waiting);

    std::chrono::milliseconds const deadline_;
    Ready const ready_;
    int wake_fd_ = -1;
    std::mutex mutex_;
    std::vector<int> admitted_; // guarded by mutex_
    bool stopping_ = false; // guarded by mutex_
    std::thread thread_;
};

} // namespace brinkel::platform
