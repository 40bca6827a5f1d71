#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace brinkel::auth {

namespace entra_detail {
struct CancelState {
    std::atomic<bool> done{false};
};
} // namespace entra_detail

class CancelSender;

// The waiting end of a one-shot channel that carries no value. It completes when the
// sender signals or is discarded, whichever comes first, and stays completed.
class CancelReceiver {
public:
    // A receiver without a sender: already complete.
    CancelReceiver() = default;

    bool is_done() const { return !state_ || state_->done.load(std::memory_order_acquire); }

private:
    friend std::pair<CancelSender, CancelReceiver> make_cancel_channel();
    explicit CancelReceiver(std::shared_ptr<entra_detail::CancelState> state) : state_(std::move(state)) {}

    std::shared_ptr<entra_detail::CancelState> state_;
};

// The signalling end; discarding it completes the channel too.
class CancelSender {
public:
    CancelSender(CancelSender&&) noexcept = default;
    CancelSender& operator=(CancelSender&& other) noexcept;
    CancelSender(CancelSender const&) = delete;
    CancelSender& operator=(CancelSender const&) = delete;
    ~CancelSender() { signal(); }

    void signal();

private:
    friend std::pair<CancelSender, CancelReceiver> make_cancel_channel();
    explicit CancelSender(std::shared_ptr<entra_detail::CancelState> state) : state_(std::move(state)) {}

    std::shared_ptr<entra_detail::CancelState> state_;
};

std::pair<CancelSender, CancelReceiver> make_cancel_channel();

} // namespace brinkel::auth
