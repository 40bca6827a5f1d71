/*
 * Ranks threads by their latest comment activity, which each comparison computes anew by scanning
 * the comments.
 */
#include "domain/pr_thread_order.hpp"

namespace brinkel {

std::optional<UtcInstant> latest_comment_time(PrThread const& thread)
{
    std::optional<UtcInstant> latest;
    for (auto const& comment : thread.comments) {
        // An update time replaces the publication time; the two are not compared.
        auto const activity = comment.updated_at ? comment.updated_at : comment.published_at;
        if (activity && (!latest || *activity > *latest))
            latest = activity;
    }
    return latest;
}

bool compare_pr_threads_by_latest_comment(PrThread const& first, PrThread const& second)
{
    auto const first_time = latest_comment_time(first);
    // Two threads without a time must compare equal, as a strict ordering requires.
    if (!first_time)
        return false;
    auto const second_time = latest_comment_time(second);
    return !second_time || *first_time > *second_time;
}

} // namespace brinkel
