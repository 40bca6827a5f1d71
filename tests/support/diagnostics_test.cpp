/*
 * Tests how diagnostic events reach the one installed sink, using a sink that stores what it
 * receives. The sink is shared by the whole process, including threads started later, so each test
 * has to leave none installed. Most do this through ScopedDiagSink, which puts the previous sink
 * back when its scope ends. With no sink installed, an event is dropped and not kept for later.
 */
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/diagnostics.hpp"
#include "tests/support/doubles/capturing_sink.hpp"

namespace brinkel {
namespace {

TEST(Diagnostics, NoSinkIsInstalledByDefaultSoEventsGoNowhere)
{
    // Holds in any test order only while the other tests in this program restore the empty state.
    EXPECT_EQ(current_diag_sink(), nullptr);
    EXPECT_FALSE(diag_enabled());
    diag_warn("brinkel_lib", "unheard", {{"error", "x"}});

    // A sink installed afterwards sees nothing of what went before.
    auto sink = std::make_shared<CapturingSink>();
    ScopedDiagSink guard(sink);
    EXPECT_EQ(sink->count(), 0u);
}

TEST(Diagnostics, CapturesLevelTargetMessageAndFieldsInOrder)
{
    auto sink = std::make_shared<CapturingSink>();
    ScopedDiagSink guard(sink);
    EXPECT_TRUE(diag_enabled());

    diag_warn("brinkel_lib", "start-up step failed", {{"error", "disk full"}, {"step", "cache"}});
    diag_info("brinkel_lib::infrastructure::auth", "PKCE 로그인 종료", {{"category", "AUTH_LOGIN_CANCELLED"}});
    diag_debug("brinkel_lib::tray", "badge refresh failed");

    auto const events = sink->events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].level, DiagLevel::warn);
    EXPECT_EQ(events[0].target, "brinkel_lib");
    EXPECT_EQ(events[0].message, "start-up step failed");
    // Vector equality also checks the order of the fields, not only their presence.
    EXPECT_EQ(events[0].fields, (std::vector<DiagField>{{"error", "disk full"}, {"step", "cache"}}));
    // Must hold before the dereference below; a missing name gives a null pointer, as the check
    // after that shows.
    ASSERT_NE(events[0].field("step"), nullptr);
    EXPECT_EQ(*events[0].field("step"), "cache");
    EXPECT_EQ(events[0].field("missing"), nullptr);

    EXPECT_EQ(events[1].level, DiagLevel::info);
    EXPECT_EQ(events[1].target, "brinkel_lib::infrastructure::auth");
    EXPECT_EQ(events[1].message, "PKCE 로그인 종료");
    EXPECT_EQ(events[2].level, DiagLevel::debug);
    EXPECT_TRUE(events[2].fields.empty());

    EXPECT_EQ(sink->events_with_message("badge refresh failed").size(), 1u);
    sink->clear();
    EXPECT_EQ(sink->count(), 0u);
}

TEST(Diagnostics, GuardsNestAndRestoreThePreviousSink)
{
    auto outer = std::make_shared<CapturingSink>();
    auto inner = std::make_shared<CapturingSink>();
    {
        ScopedDiagSink outer_guard(outer);
        diag_info("t", "one");
        {
            ScopedDiagSink inner_guard(inner);
            // The inner sink replaces the outer one and does not add to it, so "two" reaches the
            // inner sink alone.
            EXPECT_EQ(current_diag_sink(), inner);
            diag_info("t", "two");
        }
        EXPECT_EQ(current_diag_sink(), outer);
        diag_info("t", "three");
    }
    // The outer guard restores the empty state it found, so "four" reaches neither sink.
    EXPECT_EQ(current_diag_sink(), nullptr);
    diag_info("t", "four");

    ASSERT_EQ(outer->count(), 2u);
    EXPECT_EQ(outer->events()[0].message, "one");
    EXPECT_EQ(outer->events()[1].message, "three");
    ASSERT_EQ(inner->count(), 1u);
    EXPECT_EQ(inner->events()[0].message, "two");
}

TEST(Diagnostics, InstallReturnsTheReplacedSinkAndNullUninstalls)
{
    auto first = std::make_shared<CapturingSink>();
    auto second = std::make_shared<CapturingSink>();
    EXPECT_EQ(install_diag_sink(first), nullptr);
    EXPECT_EQ(install_diag_sink(second), first);
    // This call also cleans up: without a guard here, the second sink would stay installed for the
    // tests that follow.
    EXPECT_EQ(install_diag_sink(nullptr), second);
    EXPECT_FALSE(diag_enabled());
}

TEST(Diagnostics, EventsFromManyThreadsAreAllCaptured)
{
    auto sink = std::make_shared<CapturingSink>();
    ScopedDiagSink guard(sink);
    constexpr int thread_count = 4;
    // A constant, so the lambda below can use it without capturing it.
    constexpr int events_per_thread = 200;

    std::vector<std::thread> threads;
    for (int index = 0; index < thread_count; ++index) {
        threads.emplace_back([] {
            for (int event = 0; event < events_per_thread; ++event)
                diag_debug("brinkel_lib::polling", "tick", {{"n", "1"}});
        });
    }
    // All threads must finish before the count is read, or events still on their way would be
    // missed.
    for (auto& thread : threads)
        thread.join();

    // 4 threads with 200 events each make 800; a lower count means that events were lost.
    EXPECT_EQ(sink->count(), static_cast<std::size_t>(thread_count * events_per_thread));
}

TEST(Diagnostics, LevelNames)
{
    struct Row {
        DiagLevel level;
        std::string_view name;
    };
    // Each element names its type, so that the braces form an initializer list the loop can walk.
    for (auto const& row : {Row{DiagLevel::warn, "WARN"}, Row{DiagLevel::info, "INFO"}, Row{DiagLevel::debug, "DEBUG"}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(diag_level_name(row.level), row.name);
    }
}

} // namespace
} // namespace brinkel
