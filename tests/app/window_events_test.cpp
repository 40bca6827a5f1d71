/*
 * Drives the handlers for window events and second launches against a recording shell. Close
 * requests are judged by the returned action and the window calls left behind. Focus and blur are
 * judged by the flag and wake reasons of a poll scheduler, which the handler reaches through a
 * lookup made at the time of the event.
 */
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/window_events.hpp"
#include "tests/app/recording_shell.hpp"

namespace brinkel {
namespace {

using platform::CloseAction;
using platform::WindowEvent;
using platform::WindowEventKind;

TEST(WindowEvents, OnlyTheMainWindowHidesInsteadOfClosing)
{
    struct Row {
        char const* label;
        CloseAction expected;
        std::vector<std::string> calls;
    };
    // Labels match whole and with case: a prefix or case-blind comparison would wrongly keep Main,
    // main2 or mai open.
    Row const rows[] = {
        {"main", CloseAction::keep_open, {"hide main"}},
        {"tray-popover", CloseAction::close, {}},
        {"Main", CloseAction::close, {}},
        {"main2", CloseAction::close, {}},
        {"mai", CloseAction::close, {}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.label);
        // A new shell for each row, so calls holds only what this event caused.
        RecordingShell shell;
        auto action = on_main_window_event(WindowEvent{row.label, WindowEventKind::close_requested}, shell, nullptr);
        EXPECT_EQ(action, row.expected);
        EXPECT_EQ(shell.calls, row.calls);
    }
}

TEST(WindowEvents, AFailedHideStillKeepsTheMainWindow)
{
    RecordingShell shell;
    shell.refuse_window_operations = true;
    EXPECT_EQ(on_main_window_event(WindowEvent{"main", WindowEventKind::close_requested}, shell, nullptr),
              CloseAction::keep_open);
}

TEST(WindowEvents, TheFlagHoldsTheLastFocusEventOfAnyWindow)
{
    RecordingShell shell;
    auto const scheduler = new_poll_scheduler(std::nullopt);
    FocusFlagLookup const lookup = [&] { return scheduler.get(); };
    // A new scheduler starts with its flag at 1, so the first step has to be a blur. Each step
    // then flips the flag (1 to 0, 0 to 1, 1 to 0, 0 to 1) and owes one wake.
    struct Step {
        char const* label;
        WindowEventKind kind;
        std::uint8_t flag_after;
    };
    // Focus moving from the main window to the popover: main loses it, then the popover gains it.
    Step const steps[] = {
        {"main", WindowEventKind::blur, 0},
        {"tray-popover", WindowEventKind::focus, 1},
        {"tray-popover", WindowEventKind::blur, 0},
        {"main", WindowEventKind::focus, 1},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(std::string(step.label) + (step.kind == WindowEventKind::focus ? " focus" : " blur"));
        EXPECT_EQ(on_main_window_event(WindowEvent{step.label, step.kind}, shell, lookup), CloseAction::close);
        EXPECT_EQ(scheduler->focus_flag.load(), step.flag_after);
        // Each change wakes the loop once.
        EXPECT_EQ(scheduler->wake.take(), static_cast<WakeReasons>(WakeReason::focus));
    }
    // The flag is already 1 after the last step, so a repeated focus changes nothing and wakes
    // nothing. The zero also shows that take emptied the reasons inside the loop.
    on_main_window_event(WindowEvent{"main", WindowEventKind::focus}, shell, lookup);
    EXPECT_EQ(scheduler->wake.take(), 0u);
    EXPECT_TRUE(shell.calls.empty());
}

TEST(WindowEvents, FocusReachesTheSchedulerOnceBuildWatchingIsManaged)
{
    RecordingShell shell;
    PollingState const* managed = nullptr;
    // managed is captured by reference, so pointing it at polling further down takes effect
    // without a new lookup.
    FocusFlagLookup const lookup = [&] { return focus_flag_of(managed); };
    // Before start-up has managed it, a focus change is dropped.
    EXPECT_EQ(on_main_window_event(WindowEvent{"main", WindowEventKind::blur}, shell, lookup), CloseAction::close);

    PollingState const polling{std::make_shared<WatchRegistry>(), new_poll_scheduler(std::nullopt)};
    managed = &polling;
    // The earlier blur is lost: until the next focus change the window counts as focused.
    EXPECT_EQ(polling.scheduler->focus_flag.load(), 1u);
    on_main_window_event(WindowEvent{"main", WindowEventKind::blur}, shell, lookup);
    EXPECT_EQ(polling.scheduler->focus_flag.load(), 0u);
    on_main_window_event(WindowEvent{"tray-popover", WindowEventKind::focus}, shell, lookup);
    EXPECT_EQ(polling.scheduler->focus_flag.load(), 1u);
    EXPECT_TRUE(shell.calls.empty());
}

TEST(WindowEvents, ASecondLaunchBringsTheMainWindowForward)
{
    RecordingShell shell;
    on_second_instance(shell, platform::SecondLaunch{"/home/ann", {"/usr/bin/brinkel", "--ignored"}});
    // The order matters, show before focus; the directory and arguments of the second launch leave
    // no trace in calls.
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"show main", "focus main"}));

    // Each step's failure is ignored; the next still runs.
    RecordingShell refusing;
    refusing.refuse_window_operations = true;
    on_second_instance(refusing, platform::SecondLaunch{});
    EXPECT_EQ(refusing.calls, (std::vector<std::string>{"show main", "focus main"}));
}

} // namespace
} // namespace brinkel
