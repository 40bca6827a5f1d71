#include "app/run.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/app_setup.hpp"
#include "app/browser_opener.hpp"
#include "app/gtk_shell_factory.hpp"
#include "app/program_modules.hpp"
#include "app/module_api/services_module.hpp"
#include "app/shell_app_handle.hpp"
#include "app/startup_failure.hpp"
#include "app/stop_signals.hpp"
#include "app/window_events.hpp"
#include "application/usecase/pr_service.hpp"
#include "application/usecase/workspace_service.hpp"
#include "lib/command_catalog.hpp"
#include "lib/dispatcher.hpp"
#include "platform/assets/embedded_page_source.hpp"
#include "platform/shell/loopback_shell.hpp"
#include "platform/shell/shell_choice.hpp"
#include "platform/shell/single_instance.hpp"
#include "platform/shell/window_host.hpp"
#include "support/growing_pool.hpp"
#include "support/diagnostics.hpp"
#include "support/start_timeline.hpp"

namespace brinkel {

namespace {

using platform::Shell;
using platform::ShellHandlers;

int fail(std::string const& text)
{
    std::cerr << text << std::endl;
    return fatal_exit_status;
}

// Commands block on the network, so a few more threads than cores keep the window answering.
// Every command is a task of its own: one that waits on a stalled network must never keep a
// local one waiting, so threads start as tasks find none idle, up to a bound far above use.
constexpr std::size_t max_command_workers = 128;

platform::SecondLaunch this_launch(int argc, char** argv)
{
    platform::SecondLaunch launch;
    std::error_code ignored;
    launch.working_directory = std::filesystem::current_path(ignored).string();
    for (int index = 0; index < argc; ++index)
        launch.arguments.emplace_back(argv[index]);
    return launch;
}

enum class InstanceRole { first, handed_over };

struct SingleInstanceOutcome {
    InstanceRole role = InstanceRole::first;
    std::unique_ptr<platform::FirstInstance> first; // null: running without the hand-over
};

// A quitting instance gives its claim up first and is gone within this time.
constexpr std::chrono::milliseconds quit_limit{1500};
// How long a launch that an instance refused keeps trying for the claim that instance is giving up.
constexpr std::chrono::milliseconds claim_retry_limit{3000};
constexpr std::chrono::milliseconds claim_retry_pause{50};

// An instance that cannot take part (no private runtime directory, a stale socket) runs
// as an ordinary one: two windows are better than none. A running instance that does not
// take the launch may be quitting, so the claim is tried again for a while first.
SingleInstanceOutcome claim_single_instance(int argc, char** argv)
{
    auto directory = platform::single_instance_directory();
    if (!directory)
        return {};
    auto const give_up = std::chrono::steady_clock::now() + claim_retry_limit;
    for (;;) {
        auto claimed = platform::acquire_single_instance(*directory);
        if (!claimed) {
            diag_warn(setup_target, "single instance unavailable", {{"error", app_error_message(claimed.error())}});
            return {};
        }
        if (auto* first = std::get_if<std::unique_ptr<platform::FirstInstance>>(&*claimed))
            return {InstanceRole::first, std::move(*first)};
        auto handed = platform::hand_over_launch(*directory, this_launch(argc, argv));
        if (handed)
            return {InstanceRole::handed_over, nullptr};
        if (std::chrono::steady_clock::now() >= give_up) {
            diag_warn(setup_target, "second launch hand-over failed", {{"error", app_error_message(handed.error())}});
            return {};
        }
        std::this_thread::sleep_for(claim_retry_pause);
    }
}

// The program file as it is now, before an update can replace it; afterwards the kernel's
// link names the replaced file.
std::filesystem::path program_file()
{
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

void mark_descriptors_close_on_exec()
{
    std::error_code ignored;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
        int descriptor = -1;
        auto const name = entry.path().filename().string();
        auto const parsed = std::from_chars(name.data(), name.data() + name.size(), descriptor);
        if (parsed.ec == std::errc() && descriptor > 2)
            (void)::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    }
}

// Runs the program file again in this process, with the same arguments and environment. Only
// returns when that fails, and then the program simply ends.
void restart_in_place(std::filesystem::path const& program, char** argv)
{
    if (program.empty())
        return;
    // The teardown may not have run (a task still waits on the network): nothing this
    // process holds, the loopback listener above all, may pass to the new program.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        mark_descriptors_close_on_exec();
    ::execv(program.c_str(), argv);
    diag_warn(setup_target, "restart after the update failed", {{"error", std::strerror(errno)}});
}

Result<std::unique_ptr<Shell>> create_shell(platform::ShellKind kind, ShellHandlers handlers,
                                            platform::PageSource const& pages)
{
    if (kind == platform::ShellKind::gtk)
        return create_gtk_shell(std::move(handlers), pages);
    auto port = TRY(platform::loopback_port_from_environment());
    auto shell = TRY(platform::LoopbackShell::create(platform::LoopbackOptions{port, nullptr}, std::move(handlers), pages));
    return std::unique_ptr<Shell>(std::move(shell));
}

// Every shell we have shows the page in a window; one that cannot is no use to the program.
Status create_main_window(Shell& shell)
{
    platform::WindowHost& windows = TRY(shell.capability<platform::WindowHost>());
    return windows.create_window(platform::main_window_label);
}

} // namespace

int run(int argc, char** argv)
{
    // First, so that it outlives every part of the teardown it bounds.
    QuitDeadline deadline;
    mark_start_step("main");
    auto kind = platform::choose_shell_kind(cache::read_process_environment);
    if (!kind)
        return fail(run_failure_text(app_error_message(kind.error())));

    auto instance = claim_single_instance(argc, argv);
    if (instance.role == InstanceRole::handed_over)
        return 0;

    CommandContext context;
    auto const bindings = built_command_bindings();
    // No worker starts before setup is done: every mapping change the loading makes costs
    // more with each thread already running.
    GrowingPool workers(max_command_workers);
    // Ready before the shell serves, for the calls it answers at once; the others reach it on
    // the loop, once setup has filled `context`.
    Dispatcher dispatcher(bindings, context, workers);

    // The handlers run on the shell's loop, which starts only once `shell` and the back end are
    // set; `ipc_at_once` needs neither.
    Shell* shell_for_handlers = nullptr;
    FocusFlagLookup const focus_flag = [&context] { return focus_flag_of(context.polling_state); };
    ShellHandlers handlers;
    handlers.ipc = [&dispatcher](IpcCall call) { return dispatcher.invoke_handler(std::move(call)); };
    handlers.ipc_at_once = [&dispatcher](IpcCall& call) { return dispatcher.answer_at_once(call); };
    handlers.answers_at_once = [&dispatcher](std::string_view name) { return dispatcher.answers_at_once(name); };
    handlers.window_event = [&](platform::WindowEvent const& event) {
        return on_main_window_event(event, *shell_for_handlers, focus_flag);
    };
    handlers.second_launch = [&](platform::SecondLaunch const& launch) {
        on_second_instance(*shell_for_handlers, launch);
    };

    EmbeddedPageSource const pages;
    auto created = create_shell(*kind, std::move(handlers), pages);
    if (!created)
        return fail(run_failure_text(app_error_message(created.error())));
    std::unique_ptr<Shell> shell = std::move(*created);
    shell_for_handlers = shell.get();

    if (auto window = create_main_window(*shell); !window)
        return fail(setup_failure_text(app_error_message(window.error())));

    // The services module loads on first use; a program without it ends here, not at its first
    // request.
    if (auto missing = program_module_missing(ServicesModuleTable::identity))
        return fail(setup_failure_text(*missing));

    // From here a stop signal ends the program in order, whether the loop runs yet or not. The
    // claim goes first: a launch from now on runs as the new instance, not into this one.
    std::optional<StopSignals> stop;
    stop.emplace([&] {
        if (instance.first)
            instance.first->release();
        deadline.arm(quit_limit, 0);
        shell->quit(0);
    });
    // Requests come in while the back end is made; what they ask of it waits for the loop.
    // What no request needs is done once the address is out.
    shell->start_serving();
    stop->watch();
    auto const program = program_file();

    ShellAppHandle app(*shell, make_browser_opener());
    SetupInputs inputs;
    inputs.desktop = &app;
    auto back_end = setup(inputs, app);
    if (!back_end)
        return fail(setup_failure_text(back_end.error()));
    context.app_state = &(*back_end)->state;
    context.polling_state = &(*back_end)->polling;
    context.app = &app;
    context.link_opener = (*back_end)->link_opener.get();
    // Beside the web view's start: the page's first requests then find their answers in hand.
    // The saved project's lists follow, side by side, as the page will ask for them.
    workers.post([&workers, workspace = (*back_end)->state.workspace, pr = (*back_end)->state.pr] {
        auto const saved = read_workspace_ahead(*workspace);
        if (saved && pr)
            read_lists_ahead(pr, saved->org, saved->project,
                             [&workers](std::function<void()> read) { workers.post(std::move(read)); });
    });
    // The first command then finds a worker; made once the shell's loop runs, when the
    // window's page is on its way and the loop has nothing else to do.
    shell->post([&workers] { workers.start_spare(); });

    if (instance.first)
        instance.first->listen([&shell](platform::SecondLaunch launch) { shell->deliver_second_launch(std::move(launch)); });

    mark_start_step("loop");
    int const exit_code = shell->run();
    stop.reset();
    if (instance.first)
        instance.first->release();
    // An installed update restarts even when a task outlives the teardown's time.
    std::function<void()> restart;
    if (app.restart_requested())
        restart = [program, argv] { restart_in_place(program, argv); };
    deadline.arm(quit_limit, exit_code, std::move(restart));
    // Tasks still running finish before the shell and the back end they use go away, unless
    // the deadline cuts them short.
    (*back_end)->poll_loop.reset();
    instance.first.reset();
    workers.join();
    shell.reset();
    // Everything that holds a port, a socket or the single-instance claim is closed by now,
    // so the new program starts as the first instance.
    if (app.restart_requested()) {
        deadline.disarm();
        restart_in_place(program, argv);
    }
    return exit_code;
}

} // namespace brinkel
