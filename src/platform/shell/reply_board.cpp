/*
 * Passes a reply from the thread that fills a slot to the one blocked in `wait`, under one mutex
 * for all slots, the closed flag and the count. `take` raises the count and leaves a token in the
 * slot; the count falls when the token's last holder lets go.
 */
#include "platform/shell/reply_board.hpp"

#include <functional>
#include <utility>

namespace brinkel::platform {

namespace {

// Counts one call for as long as it lives.
struct Answering {
    explicit Answering(std::function<void()> on_end) : end(std::move(on_end)) { }
    ~Answering() { end(); }
    Answering(Answering const&) = delete;
    Answering& operator=(Answering const&) = delete;

    std::function<void()> end;
};

} // namespace

std::shared_ptr<ReplyBoard::Slot> ReplyBoard::open_slot() { return std::make_shared<Slot>(); }

void ReplyBoard::take(Slot& slot)
{
    // The token owns the board, so the count can still be lowered after the shell has dropped it.
    std::shared_ptr<void> counted = std::make_shared<Answering>([board = shared_from_this()] { board->answered(); });
    {
        std::lock_guard lock(mutex_);
        ++answering_;
        std::swap(slot.answering, counted);
    }
    // An earlier count of the same slot ends here, outside the lock its end takes.
}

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
    // The optional stays engaged after the move, so a slot is good for one `wait`.
    return std::move(slot.reply);
}

std::shared_ptr<void> ReplyBoard::release_when_sent(Slot& slot)
{
    std::lock_guard lock(mutex_);
    // Handed out, not dropped here: the token's end calls `answered`, which locks this same mutex.
    return std::exchange(slot.answering, nullptr);
}

bool ReplyBoard::wait_until_answered(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return all_answered_.wait_for(lock, limit, [&] { return answering_ == 0; });
}

void ReplyBoard::answered()
{
    {
        std::lock_guard lock(mutex_);
        --answering_;
    }
    all_answered_.notify_all();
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
