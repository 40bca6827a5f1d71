/*
 * Exercises the slot that admits one sign-in at a time. begin_pending_login hands out a guard with
 * an id and a cancel receiver, cancel_pending_login moves the slot from pending to cancelling, and
 * the guard's destruction brings it back to idle. The tests use scopes to decide when a guard
 * dies, and look at the slot's state and the receiver after each step.
 */
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "infrastructure/auth/entra_pkce/pending_login.hpp"

namespace brinkel::auth {
namespace {

TEST(PendingLogin, AdmitsOneSignInAtATime)
{
    auto const slot = std::make_shared<PendingLoginSlot>();
    auto first = begin_pending_login(slot);
    ASSERT_TRUE(first);
    EXPECT_EQ(slot->state(), PendingLoginState::pending);
    EXPECT_FALSE(first->cancel_receiver().is_done());

    // A refused start has to report an error and leave the running sign-in's state and channel as
    // they were.
    auto const second = begin_pending_login(slot);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind(), AppErrorKind::auth_login_in_progress);
    EXPECT_EQ(slot->state(), PendingLoginState::pending);
    EXPECT_FALSE(first->cancel_receiver().is_done()) << "the refused start disturbed the first";
}

TEST(PendingLogin, CancelWithNothingPendingChangesNothing)
{
    auto const slot = std::make_shared<PendingLoginSlot>();
    // A cancel on an idle slot must not be remembered, or the next sign-in would begin already
    // cancelled.
    cancel_pending_login(*slot);
    EXPECT_EQ(slot->state(), PendingLoginState::idle);
    auto const guard = begin_pending_login(slot);
    ASSERT_TRUE(guard);
    // Ids count from 0 in a new slot, and the idle cancel has not used one up.
    EXPECT_EQ(guard->login_id(), 0u);
    EXPECT_FALSE(guard->cancel_receiver().is_done());
}

TEST(PendingLogin, ACancelledSignInKeepsTheSlotUntilItFinishes)
{
    auto const slot = std::make_shared<PendingLoginSlot>();
    {
        auto guard = begin_pending_login(slot);
        ASSERT_TRUE(guard);
        cancel_pending_login(*slot);
        // Repeated on purpose: a second cancel must neither fail nor move the slot out of
        // cancelling.
        cancel_pending_login(*slot);
        EXPECT_TRUE(guard->cancel_receiver().is_done());
        EXPECT_EQ(slot->state(), PendingLoginState::cancelling);

        // Cancelling still counts as occupied, because the old sign-in has been told to stop but
        // has not finished.
        auto const refused = begin_pending_login(slot);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind(), AppErrorKind::auth_login_in_progress);
    }
    EXPECT_EQ(slot->state(), PendingLoginState::idle);
    auto const next = begin_pending_login(slot);
    ASSERT_TRUE(next);
    // The first sign-in had id 0 and the refused attempt consumed none, so this one gets 1.
    EXPECT_EQ(next->login_id(), 1u);
    EXPECT_FALSE(next->cancel_receiver().is_done()) << "the new sign-in inherited the old cancel";
}

TEST(PendingLogin, FinishingClosesTheChannelOfAnUncancelledSignIn)
{
    auto const slot = std::make_shared<PendingLoginSlot>();
    // Declared outside the scope so that it outlives the guard and can show what the guard's end
    // does to it.
    CancelReceiver receiver;
    {
        auto guard = begin_pending_login(slot);
        ASSERT_TRUE(guard);
        receiver = guard->cancel_receiver();
        EXPECT_FALSE(receiver.is_done());
    }
    // Finishing also marks the receiver done, so is_done() by itself does not prove that somebody
    // cancelled.
    EXPECT_TRUE(receiver.is_done());
}

TEST(PendingLogin, ALateFinishOfAnOldSignInLeavesTheNewOneAlone)
{
    auto const slot = std::make_shared<PendingLoginSlot>();
    std::uint64_t old_id = 0;
    {
        auto old_guard = begin_pending_login(slot);
        ASSERT_TRUE(old_guard);
        old_id = old_guard->login_id();
    }
    auto current = begin_pending_login(slot);
    ASSERT_TRUE(current);
    // The old guard has already released id 0 and the slot now belongs to id 1, so a finish that
    // names 0 has to be ignored.
    finish_pending_login(*slot, old_id);
    EXPECT_EQ(slot->state(), PendingLoginState::pending);
    EXPECT_FALSE(current->cancel_receiver().is_done());
    EXPECT_FALSE(begin_pending_login(slot));
}

TEST(PendingLogin, AMovedGuardReleasesOnce)
{
    auto const slot = std::make_shared<PendingLoginSlot>();
    auto begun = begin_pending_login(slot);
    ASSERT_TRUE(begun);
    std::optional<PendingLoginGuard> moved;
    moved.emplace(std::move(*begun));
    EXPECT_EQ(slot->state(), PendingLoginState::pending);
    moved.reset();
    EXPECT_EQ(slot->state(), PendingLoginState::idle);

    // Occupies the slot again, so a second release by the moved-from guard would show up as an
    // idle slot.
    auto const next = begin_pending_login(slot);
    ASSERT_TRUE(next);
    begun = std::unexpected(AppError::internal("discarded")); // destroys the moved-from guard
    EXPECT_EQ(slot->state(), PendingLoginState::pending);
}

} // namespace
} // namespace brinkel::auth
