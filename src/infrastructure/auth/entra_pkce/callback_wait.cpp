#include "infrastructure/auth/entra_pkce/callback_wait.hpp"

#include <algorithm>
#include <cerrno>

#include <poll.h>

namespace brinkel::auth {
namespace {

constexpr std::chrono::milliseconds poll_slice{20};

} // namespace

Readiness wait_for_descriptor(int descriptor, short events, CallbackWaitBounds const& bounds,
                              std::optional<MonotonicInstant> connection_deadline)
{
    while (true) {
        if (bounds.cancel.is_done())
            return Readiness::cancelled;
        MonotonicInstant const now = bounds.clock.now();
        if (now >= bounds.deadline)
            return Readiness::timed_out;
        if (connection_deadline && now >= *connection_deadline)
            return Readiness::connection_deadline;

        MonotonicInstant const nearest = connection_deadline ? std::min(bounds.deadline, *connection_deadline)
                                                             : bounds.deadline;
        // Rounded up, so a wait never wakes just short of its deadline and spins.
        auto const left = std::chrono::ceil<std::chrono::milliseconds>(nearest - now);
        auto const slice = std::min(left, poll_slice);

        pollfd watched{.fd = descriptor, .events = events, .revents = 0};
        int const polled = ::poll(&watched, 1, static_cast<int>(slice.count()));
        // Errors and hang-ups count as ready: the read or accept that follows reports them.
        if (polled > 0)
            return Readiness::ready;
        if (polled < 0 && errno != EINTR)
            return Readiness::ready;
    }
}

} // namespace brinkel::auth
