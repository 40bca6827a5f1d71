#include "platform/shell/reply_board.hpp"

#include <utility>

namespace brinkel::platform {

std::shared_ptr<ReplyBoard::Slot> ReplyBoard::open_slot() { return std::make_shared<Slot>(); }

void ReplyBoard::fill(Slot& slot, IpcReply reply)
{
    {
        std::lock_guard lock(mutex_);
        slot.reply = std::move(reply);
    }
    filled_.notify_all();
}

std::optional<IpcReply> ReplyBoard::wait(Slot& slot)
{
    std::unique_lock lock(mutex_);
    filled_.wait(lock, [&] { return slot.reply.has_value() || closed_; });
    return std::move(slot.reply);
}

void ReplyBoard::close()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    filled_.notify_all();
}

} // namespace brinkel::platform
