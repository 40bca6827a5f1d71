#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "infrastructure/auth/entra_pkce/cancel_channel.hpp"
#include "support/result.hpp"

namespace brinkel::auth {

class PendingLoginGuard;

enum class PendingLoginState : std::uint8_t { idle, pending, cancelling };

// Admits one interactive sign-in at a time and holds its cancel signal. The mutex is held
// only for a state change, never while a flow waits.
class PendingLoginSlot {
public:
    PendingLoginState state() const;

private:
    friend class PendingLoginGuard;
    friend Result<PendingLoginGuard> begin_pending_login(std::shared_ptr<PendingLoginSlot> const& slot);
    friend void cancel_pending_login(PendingLoginSlot& slot);
    friend void finish_pending_login(PendingLoginSlot& slot, std::uint64_t login_id);

    mutable std::mutex mutex_;
    PendingLoginState state_ = PendingLoginState::idle;
    std::optional<CancelSender> cancel_sender_; // only while pending
    std::uint64_t login_id_ = 0;
    std::atomic<std::uint64_t> next_login_id_{0};
};

// An admitted flow's hold on the slot; discarding it releases the slot, whatever way the
// caller's operation ends.
class PendingLoginGuard {
public:
    PendingLoginGuard(PendingLoginGuard&& other) noexcept;
    PendingLoginGuard& operator=(PendingLoginGuard&&) = delete;
    PendingLoginGuard(PendingLoginGuard const&) = delete;
    PendingLoginGuard& operator=(PendingLoginGuard const&) = delete;
    ~PendingLoginGuard();

    std::uint64_t login_id() const { return login_id_; }
    CancelReceiver const& cancel_receiver() const { return cancel_receiver_; }

private:
    friend Result<PendingLoginGuard> begin_pending_login(std::shared_ptr<PendingLoginSlot> const& slot);
    PendingLoginGuard(std::shared_ptr<PendingLoginSlot> slot, std::uint64_t login_id, CancelReceiver receiver);

    std::shared_ptr<PendingLoginSlot> slot_;
    std::uint64_t login_id_;
    CancelReceiver cancel_receiver_;
};

// AUTH_LOGIN_IN_PROGRESS while another flow holds the slot, cancelled or not.
Result<PendingLoginGuard> begin_pending_login(std::shared_ptr<PendingLoginSlot> const& slot);

// Signals the pending flow once; with none pending, or one already cancelled, does nothing.
void cancel_pending_login(PendingLoginSlot& slot);

// Releases the slot if `login_id` still holds it, so a late finish of an old flow cannot
// free a newer one's slot. The guard calls it; callers need not.
void finish_pending_login(PendingLoginSlot& slot, std::uint64_t login_id);

} // namespace brinkel::auth
