/*
 * Follows a build from polling to the desktop notification it causes. A rig feeds builds from a
 * fake repository through a real poll cycle to a libnotify notifier, and a recorder script on the
 * session bus writes each notification it receives to a file, which the tests read back as JSON
 * lines. These tests need a private bus and are skipped without one; the check of the markup
 * escaping runs anywhere. One test leaves the recorder out, to see that polling goes on without a
 * notification service.
 */
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/build_watching.hpp"
#include "infrastructure/notifications/libnotify_notifier.hpp"
#include "infrastructure/notifications/notification_markup.hpp"
#include "polling/poll_loop.hpp"
#include "tests/polling/polling_test_support.hpp"
#include "tests/support/doubles/capturing_sink.hpp"
#include "tests/support/doubles/fake_build_repository.hpp"
#include "tests/support/doubles/fixed_preferences.hpp"
#include "tests/tools/bus_script.hpp"
#include "tests/tools/temp_dir.hpp"

namespace brinkel::testing {
namespace {

using namespace std::chrono_literals;

// The recorder script on this process's session bus, ended with the test; it declares
// `capabilities` (comma-separated).
class Recorder : public BusScript {
public:
    // on_private_bus() has to be asked first, since it checks that this environment variable is
    // set.
    explicit Recorder(std::string const& record_path, std::string capabilities = "body")
        : BusScript(std::getenv("BRINKEL_NOTIFICATION_RECORDER"), record_path, {std::move(capabilities)})
    {
    }
};

// The recorder is a separate process, so its file is read again every 20 ms until it has enough
// lines. After 5 seconds the calls found so far are returned, and the caller's size check reports
// what is lacking.
std::vector<nlohmann::json> recorded(std::string const& path, std::size_t at_least)
{
    std::vector<nlohmann::json> calls;
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
        // Each pass reads the file from the start, so lines of the previous pass would otherwise
        // be counted twice.
        calls.clear();
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            calls.push_back(nlohmann::json::parse(line));
        if (calls.size() >= at_least)
            break;
        std::this_thread::sleep_for(20ms);
    }
    return calls;
}

// The watcher and its surroundings, with the notifier as the only part a test chooses. What was
// seen in one cycle is kept here for the next, so the steps of one build have to go through the
// same rig.
struct WatchRig {
    std::shared_ptr<FakeBuildRepository> repository = std::make_shared<FakeBuildRepository>();
    std::shared_ptr<WatchRegistry> registry = std::make_shared<WatchRegistry>();
    std::shared_ptr<PollScheduler> scheduler = new_poll_scheduler(std::nullopt);
    std::shared_ptr<BuildWatcher> watcher;

    explicit WatchRig(std::shared_ptr<Notifier> notifier)
    {
        watcher = new_build_status_tracker(repository,
            std::make_shared<DesktopBuildNotifier>(std::make_shared<FixedPreferences>(), std::move(notifier)),
            registry, std::make_shared<RecordingEmitter>(), std::make_shared<MemorySnapshotStore>());
        // The registry and the scheduler are both given their targets before the first cycle runs.
        replace_watch_targets(*registry, {{3, std::nullopt, false, true}});
        update_scheduler_targets(*scheduler, SchedulerTarget{"org", "proj", std::nullopt});
    }
    // The repository answers with this one build, and then exactly one poll cycle runs, without
    // waiting for a timer.
    void cycle(Build const& build)
    {
        repository->set_builds(std::vector<Build>{build});
        (void)run_poll_cycle(*scheduler, *watcher, false);
    }
};

// The id is 7 every time, so successive cycles see one build changing its status and not several
// builds.
Build nightly(BuildRunStatus status, std::optional<BuildResult> result = std::nullopt)
{
    Build build = build_of(7, status, result);
    build.pipeline_name = "Nightly";
    return build;
}

// Tells whether the bus tests can run. Only the presence of the three variables is checked, not
// their values.
bool on_private_bus()
{
    if (std::getenv("BRINKEL_PRIVATE_BUS") == nullptr || std::getenv("BRINKEL_NOTIFICATION_RECORDER") == nullptr)
        return false;
    return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

TEST(DesktopNotifications, AWatchedBuildThatFailsIsAnnouncedOnce)
{
    if (!on_private_bus())
        GTEST_SKIP() << "needs a private session bus (ctest runs it under dbus-run-session)";
    TempDir dir;
    std::string const record = (dir.path() / "notify.jsonl").string();
    Recorder recorder(record);
    ASSERT_TRUE(recorder.ready());
    auto notifier = notifications::LibnotifyNotifier::create("Brinkel");
    ASSERT_TRUE(notifier);
    WatchRig rig(*notifier);

    // The first cycle shows the build running, the second its change to failed, which is the one
    // to announce. The third repeats the same state and must add nothing.
    rig.cycle(nightly(BuildRunStatus::in_progress));
    rig.cycle(nightly(BuildRunStatus::completed, BuildResult::failed));
    rig.cycle(nightly(BuildRunStatus::completed, BuildResult::failed));

    auto const calls = recorded(record, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["summary"], "Build failed · Nightly");
    EXPECT_EQ(calls[0]["body"], "#20240501.7 · main");
    EXPECT_EQ(calls[0]["app"], "Brinkel");
    EXPECT_EQ(calls[0]["desktop_entry"], "com.talmerc.brinkel");
}

// The body of the one notification a failing build on a branch named with markup characters
// gets from a server that declares `capabilities`; each server on a bus of its own.
std::string body_received(std::string const& capabilities)
{
    TempDir dir;
    std::string const record = (dir.path() / "notify.jsonl").string();
    Recorder recorder(record, capabilities);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The
    // check below returns a marker text that cannot match the expected body.
    EXPECT_TRUE(recorder.ready());
    auto notifier = notifications::LibnotifyNotifier::create("Brinkel");
    EXPECT_TRUE(notifier);
    if (!recorder.ready() || !notifier)
        return "(no recorder)";
    WatchRig rig(*notifier);
    // Two cycles are run so that the failure is seen as a change; only the completed build carries
    // a result.
    for (auto status : {BuildRunStatus::in_progress, BuildRunStatus::completed}) {
        Build build = nightly(status, status == BuildRunStatus::completed ? std::optional(BuildResult::failed) : std::nullopt);
        build.branch = "feature/a&b<c>";
        rig.cycle(build);
    }
    auto const calls = recorded(record, 1);
    EXPECT_EQ(calls.size(), 1u);
    return calls.empty() ? "(no notification)" : calls[0]["body"].get<std::string>();
}

// The server declares body-markup, so the branch feature/a&b<c> has to arrive with its &, < and >
// as entities.
TEST(DesktopNotifications, AServerThatReadsMarkupGetsTheBodyEscaped)
{
    if (!on_private_bus())
        GTEST_SKIP() << "needs a private session bus (ctest runs it under dbus-run-session)";
    EXPECT_EQ(body_received("body,body-markup,actions"), "#20240501.7 · feature/a&amp;b&lt;c&gt;");
}

// Without body-markup the server would show entities literally, so the same branch has to arrive
// unchanged.
TEST(DesktopNotifications, APlainTextServerGetsTheBodyAsItIs)
{
    if (!on_private_bus())
        GTEST_SKIP() << "needs a private session bus (ctest runs it under dbus-run-session)";
    EXPECT_EQ(body_received("body"), "#20240501.7 · feature/a&b<c>");
}

TEST(NotificationMarkup, EscapesWhatOpensATagOrAnEntityAndNothingElse)
{
    struct Row {
        char const* text;
        char const* escaped;
    };
    // The input is always taken as plain text, so an "&amp;" already in it is escaped again to
    // "&amp;amp;". Quotes and text outside ASCII stay as they are.
    Row const rows[] = {
        {"#20240501.7 · main", "#20240501.7 · main"},
        {"a&b<c>d", "a&amp;b&lt;c&gt;d"},
        {"&amp; <b>bold</b>", "&amp;amp; &lt;b&gt;bold&lt;/b&gt;"},
        {"\"quoted\" 'single' 빌드", "\"quoted\" 'single' 빌드"},
        {"", ""},
    };
    for (auto const& row : rows)
        EXPECT_EQ(notifications::escape_body_markup(row.text), row.escaped) << row.text;
}

// No recorder is started here, so the notifications find no service from this test. Creating the
// notifier has to succeed all the same.
TEST(DesktopNotifications, WithoutAServiceTheLoopGoesOnAndWarnsOnce)
{
    if (!on_private_bus())
        GTEST_SKIP() << "needs a private session bus (ctest runs it under dbus-run-session)";
    auto sink = std::make_shared<CapturingSink>();
    // The sink goes in before the notifier is made, so that warnings from its creation are counted
    // too. The previous sink is put back after the last cycle.
    auto const previous = install_diag_sink(sink);
    auto notifier = notifications::LibnotifyNotifier::create("Brinkel");
    ASSERT_TRUE(notifier);
    WatchRig rig(*notifier);
    rig.cycle(nightly(BuildRunStatus::not_started));
    rig.cycle(nightly(BuildRunStatus::in_progress));
    Build second = nightly(BuildRunStatus::completed, BuildResult::failed);
    rig.cycle(second);
    (void)install_diag_sink(previous);

    // Both the start and the failure were tried; the tracker moved on regardless.
    EXPECT_TRUE(rig.watcher->tracker.state_of(7)->notified);
    std::size_t warnings = 0;
    for (auto const& event : sink->events())
        warnings += event.level == DiagLevel::warn ? 1 : 0;
    // Exactly one: a warning for each failed attempt would give more, and silence would give none.
    EXPECT_EQ(warnings, 1u);
}

} // namespace
} // namespace brinkel::testing
