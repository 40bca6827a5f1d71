#pragma once

#include <optional>

#include "domain/pr_thread.hpp"
#include "support/utc_instant.hpp"

namespace brinkel {

// The thread's latest activity: over all comments, the last update or else the
// publication; none when no comment carries a time.
std::optional<UtcInstant> latest_comment_time(PrThread const& thread);

// Newest activity first, threads without any time last. Meant for a stable sort: threads
// that compare equal keep the service's order.
bool compare_pr_threads_by_latest_comment(PrThread const& first, PrThread const& second);

} // namespace brinkel
