/*
 * Checks the comparison that puts the pull request thread with the latest comment activity first.
 * Small helpers build comments and threads from second offsets, and the first test stable-sorts
 * each list and compares the resulting ids. The second test calls the comparison directly, to show
 * that it meets what a sort demands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "domain/pr_thread_order.hpp"

namespace brinkel {
namespace {

UtcInstant at_second(int second) { return UtcInstant{std::chrono::seconds{1'700'000'000 + second}}; }

PrThreadComment dated(std::optional<UtcInstant> published, std::optional<UtcInstant> updated = std::nullopt)
{
    PrThreadComment comment;
    comment.published_at = published;
    comment.updated_at = updated;
    return comment;
}

PrThread thread(std::uint32_t id, std::vector<PrThreadComment> comments) { return {id, PrThreadStatus::active, std::move(comments)}; }

TEST(PrThreadOrder, NewestActivityFirstAndStable)
{
    struct Case {
        std::string name;
        std::vector<PrThread> threads; // in service order
        std::vector<std::uint32_t> sorted_ids;
    };
    auto const one_ns_later = at_second(5) + std::chrono::nanoseconds{1};
    // A comment counts by its update time when it has one, even an earlier one: published at 9 and
    // updated at 1 counts as 1 and loses to 5. A thread counts by the latest of its comments, so 8
    // and 2 give 8 and beat 5. Threads without a time follow the dated ones.
    std::vector<Case> const cases = {
        {"equal times keep the service order", {thread(1, {dated(at_second(5))}), thread(2, {dated(at_second(5))})}, {1, 2}},
        {"equal times keep the service order, reversed", {thread(2, {dated(at_second(5))}), thread(1, {dated(at_second(5))})}, {2, 1}},
        {"later first", {thread(1, {dated(at_second(1))}), thread(2, {dated(at_second(9))})}, {2, 1}},
        {"a nanosecond counts", {thread(1, {dated(at_second(5))}), thread(2, {dated(one_ns_later)})}, {2, 1}},
        {"undated threads come last in service order",
         {thread(1, {}), thread(2, {dated(std::nullopt)}), thread(3, {dated(at_second(0))})}, {3, 1, 2}},
        {"an old comment edited late beats a newer comment",
         {thread(1, {dated(at_second(2))}), thread(2, {dated(at_second(1), at_second(3)), dated(at_second(2))})}, {2, 1}},
        {"the update stands in for the publication",
         {thread(1, {dated(at_second(9), at_second(1))}), thread(2, {dated(at_second(5))})}, {2, 1}},
        {"the latest over all comments", {thread(1, {dated(at_second(8)), dated(at_second(2))}), thread(2, {dated(at_second(5))})}, {1, 2}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto threads = row.threads;
        // Only a stable sort keeps threads that compare equal in service order; std::sort would
        // leave their order open.
        std::ranges::stable_sort(threads, compare_pr_threads_by_latest_comment);
        std::vector<std::uint32_t> ids;
        for (auto const& t : threads)
            ids.push_back(t.id);
        EXPECT_EQ(ids, row.sorted_ids);
    }
}

// Sorting needs a strict weak order: a comparison that returned true for a thread against itself
// would make the sort undefined behaviour.
TEST(PrThreadOrder, IsAStrictOrder)
{
    auto const undated = thread(1, {});
    auto const dated_thread = thread(2, {dated(at_second(3))});
    EXPECT_FALSE(compare_pr_threads_by_latest_comment(undated, undated));
    EXPECT_FALSE(compare_pr_threads_by_latest_comment(dated_thread, dated_thread));
    EXPECT_TRUE(compare_pr_threads_by_latest_comment(dated_thread, undated));
    EXPECT_FALSE(compare_pr_threads_by_latest_comment(undated, dated_thread));
}

} // namespace
} // namespace brinkel
