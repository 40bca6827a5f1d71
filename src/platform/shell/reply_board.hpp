#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

#include "lib/dispatcher.hpp"

namespace brinkel::platform {

// Where an HTTP thread waits for the answer to the call it handed to the loop. Shared with
// the responders, which may outlive the shell on a worker thread. It also counts the calls
// taken whose answers have not gone out yet, so that the shell ends only after them.
class ReplyBoard : public std::enable_shared_from_this<ReplyBoard> {
public:
    struct Slot {
        std::optional<IpcReply> reply;
        std::shared_ptr<void> answering; // from `take` until the answer is sent
    };

    std::shared_ptr<Slot> open_slot();
    // The call is being answered: from now until its answer has gone out, it is counted.
    void take(Slot& slot);
    void fill(Slot& slot, IpcReply reply);
    // The reply, or none once the board is closed without one.
    std::optional<IpcReply> wait(Slot& slot);
    // What keeps the slot's call counted; dropped once the last byte of its answer is out.
    std::shared_ptr<void> release_when_sent(Slot& slot);
    // Waits, at most `limit`, until every call taken has its answer sent; true when it has.
    bool wait_until_answered(std::chrono::milliseconds limit);
    void close();

private:
    void answered();

    std::mutex mutex_;
    std::condition_variable filled_;
    std::condition_variable all_answered_;
    std::size_t answering_ = 0;
    bool closed_ = false;
};

} // namespace brinkel::platform
