#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "lib/dispatcher.hpp"

namespace brinkel::platform {

// Where an HTTP thread waits for the answer to the call it handed to the loop. Shared with
// the responders, which may outlive the shell on a worker thread.
class ReplyBoard {
public:
    struct Slot {
        std::optional<IpcReply> reply;
    };

    std::shared_ptr<Slot> open_slot();
    void fill(Slot& slot, IpcReply reply);
    // The reply, or none once the board is closed without one.
    std::optional<IpcReply> wait(Slot& slot);
    void close();

private:
    std::mutex mutex_;
    std::condition_variable filled_;
    bool closed_ = false;
};

} // namespace brinkel::platform
