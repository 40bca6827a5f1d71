/*
 * Carries one cancel signal through a shared flag that the sender sets and the receiver polls.
 */
#include "infrastructure/auth/entra_pkce/cancel_channel.hpp"

namespace brinkel::auth {

CancelSender& CancelSender::operator=(CancelSender&& other) noexcept
{
    if (this != &other) {
        // Completes the channel being replaced, whose receiver would otherwise lose its sender
        // without notice.
        signal();
        state_ = std::move(other.state_);
    }
    return *this;
}

void CancelSender::signal()
{
    if (state_) {
        state_->done.store(true, std::memory_order_release);
        // Letting go of the state makes a second signal do nothing.
        state_.reset();
    }
}

std::pair<CancelSender, CancelReceiver> make_cancel_channel()
{
    auto state = std::make_shared<entra_detail::CancelState>();
    return {CancelSender(state), CancelReceiver(state)};
}

} // namespace brinkel::auth
