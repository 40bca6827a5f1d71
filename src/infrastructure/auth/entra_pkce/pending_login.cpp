/*
 * Lets one sign-in at a time hold a shared slot, moving it from idle to pending, perhaps to
 * cancelling, and back to idle. Beginning hands out a guard with the receiving end of a cancel
 * channel, while the slot keeps the sender. Cancelling only signals; the slot is freed when the
 * guard is destroyed.
 */
#include "infrastructure/auth/entra_pkce/pending_login.hpp"

#include <utility>

namespace brinkel::auth {

PendingLoginState PendingLoginSlot::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

PendingLoginGuard::PendingLoginGuard(std::shared_ptr<PendingLoginSlot> slot, std::uint64_t login_id,
                                     CancelReceiver receiver)
    : slot_(std::move(slot)), login_id_(login_id), cancel_receiver_(std::move(receiver))
{
}

// Moving empties the other guard's slot pointer, so just one guard releases the slot.
PendingLoginGuard::PendingLoginGuard(PendingLoginGuard&& other) noexcept
    : slot_(std::move(other.slot_)), login_id_(other.login_id_), cancel_receiver_(std::move(other.cancel_receiver_))
{
}

PendingLoginGuard::~PendingLoginGuard()
{
    // The null check also prevents a deadlock: begin_pending_login destroys its moved-from guard
    // while still holding the mutex that finishing would lock.
    if (slot_)
        finish_pending_login(*slot_, login_id_);
}

Result<PendingLoginGuard> begin_pending_login(std::shared_ptr<PendingLoginSlot> const& slot)
{
    std::lock_guard lock(slot->mutex_);
    if (slot->state_ != PendingLoginState::idle)
        return std::unexpected(AppError(AppErrorKind::auth_login_in_progress));
    auto [sender, receiver] = make_cancel_channel();
    // Relaxed order is enough, since the mutex is held here.
    std::uint64_t const login_id = slot->next_login_id_.fetch_add(1, std::memory_order_relaxed);
    slot->state_ = PendingLoginState::pending;
    slot->login_id_ = login_id;
    slot->cancel_sender_.emplace(std::move(sender));
    return PendingLoginGuard(slot, login_id, std::move(receiver));
}

void cancel_pending_login(PendingLoginSlot& slot)
{
    std::optional<CancelSender> sender;
    {
        std::lock_guard lock(slot.mutex_);
        if (slot.state_ != PendingLoginState::pending)
            return;
        // Still not idle, so a new sign-in is refused until the cancelled flow has let go.
        slot.state_ = PendingLoginState::cancelling;
        sender = std::move(slot.cancel_sender_);
        slot.cancel_sender_.reset();
    }
    // Fired outside the lock, so whatever the signal wakes never waits on the slot.
    if (sender)
        sender->signal();
}

void finish_pending_login(PendingLoginSlot& slot, std::uint64_t login_id)
{
    std::lock_guard lock(slot.mutex_);
    if (slot.state_ == PendingLoginState::idle || slot.login_id_ != login_id)
        return;
    slot.state_ = PendingLoginState::idle;
    slot.cancel_sender_.reset(); // closes the channel of a flow that was never cancelled
}

} // namespace brinkel::auth
