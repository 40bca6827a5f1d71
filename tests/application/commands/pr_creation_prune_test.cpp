/*
 * Checks which finished pull request creation attempts may be dropped from the store, and how work
 * item relations are turned into numbered rows. The pruning tests build attempts with small
 * helpers, pass them with a chosen "now" to the collector and compare the ids and creation times
 * it returns. Times are plain nanosecond counts, so the limits can be tested to the exact tick.
 */
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/commands/payloads/work_item_payloads.hpp"
#include "application/usecase/pr_creation_prune.hpp"

namespace brinkel {
namespace {

using std::chrono::nanoseconds;

// For states whose other fields do not matter to pruning: they stay value-initialised and only the
// id is set.
template <class State>
State state(std::string id)
{
    State s{};
    s.attempt_id = std::move(id);
    return s;
}

MonotonicInstant at(std::int64_t ns) { return MonotonicInstant(nanoseconds(ns)); }

// The creation time is fixed at 5 ns, which is the time the table expects back with each pruned
// id.
PrCreationAttempt attempt(PrCreationAttemptState state, std::optional<MonotonicInstant> deadline, bool superseded = false)
{
    PrCreationAttempt a;
    a.state = std::move(state);
    a.created_at = at(5);
    a.retry_deadline = deadline;
    a.superseded = superseded;
    return a;
}

TEST(CollectPrunablePrCreationAttempts, Table)
{
    // The retry deadline is inclusive: with now at 1,000 ns, a deadline of 1,001 keeps the attempt
    // and one of 1,000 releases it.
    MonotonicInstant const now = at(1'000);
    PrCreationFailure const error = PrCreationRefusal::check_failed;
    struct Row {
        char const* name;
        PrCreationAttempt attempt;
        bool prunable;
    };
    std::vector<Row> const rows = {
        {"submitting, no deadline", attempt(PrCreationSubmitting{"a"}, std::nullopt), false},
        {"submitting, deadline passed", attempt(PrCreationSubmitting{"a"}, at(1)), false},
        {"unknown, not retried", attempt(state<PrCreationUnknownState>("a"), std::nullopt), false},
        {"unknown, retried", attempt(state<PrCreationUnknownState>("a"), std::nullopt, true), true},
        {"created", attempt(state<PrCreationCreatedState>("a"), std::nullopt), true},
        {"rejected, deadline ahead by 1 ns", attempt(PrCreationRejectedState{"a", error}, at(1'001)), false},
        {"rejected, deadline exactly now", attempt(PrCreationRejectedState{"a", error}, at(1'000)), true},
        {"not sent, deadline passed", attempt(PrCreationNotSentState{"a", error}, at(999)), true},
        {"existing", attempt(state<PrCreationExistingState>("a"), std::nullopt), true},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row is collected alone, so no other attempt can affect its verdict.
        std::vector<PrCreationAttempt> const one = {row.attempt};
        auto prunable = collect_prunable_pr_creation_attempts(one, now);
        if (row.prunable)
            EXPECT_EQ(prunable, (std::vector<PrunableAttempt>{{"a", at(5)}}));
        else
            EXPECT_TRUE(prunable.empty());
    }
}

TEST(CollectPrunablePrCreationAttempts, KeepsTheStoreOrderAndEachId)
{
    std::vector<PrCreationAttempt> attempts = {attempt(state<PrCreationCreatedState>("z"), std::nullopt),
                                               attempt(PrCreationSubmitting{"y"}, std::nullopt),
                                               attempt(state<PrCreationExistingState>("x"), std::nullopt)};
    // Makes the last attempt the oldest. The expected list still starts with "z", so sorting by
    // age or by id would fail here.
    attempts[2].created_at = at(1);
    EXPECT_EQ(collect_prunable_pr_creation_attempts(attempts, at(0)),
              (std::vector<PrunableAttempt>{{"z", at(5)}, {"x", at(1)}}));
}

TEST(CloneWorkItemTextPairs, NumbersFromTheStart)
{
    std::vector<WorkItemRelation> const relations = {{"System.LinkTypes.Related", "Related", "https://x/1", 1},
                                                     {"Hyperlink", "Docs", "https://d", std::nullopt}};
    // The second argument numbers the first row, so two relations starting at 3 become rows 3 and
    // 4.
    auto rows = commands::clone_work_item_text_pairs(relations, 3);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (commands::WorkItemRelationDto{3, "System.LinkTypes.Related", "Related", 1}));
    EXPECT_EQ(rows[1], (commands::WorkItemRelationDto{4, "Hyperlink", "Docs", std::nullopt}));
}

} // namespace
} // namespace brinkel
