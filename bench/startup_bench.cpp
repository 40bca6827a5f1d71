// From process start to the first app_info answer through the loopback shell, beside a bare
// cpp-httplib server started and asked once. Each repetition is one fresh process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Times how long a freshly started program takes to answer its first request, for the real program
// and for a bare HTTP server. Both benchmarks take the same path: spawn the process with its
// standard output on a pipe, wait for the line that announces its address, post one request to
// that port, and stop the clock once the answer is in. Each spawned child must go through finish,
// on the error paths too, so that its process is reaped and its pipe closed.
extern char** environ;

#if defined(BRINKEL_PROGRAM_PATH) && defined(BRINKEL_REFERENCE_SERVER_PATH)

namespace {

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

// Aborts if the pipe or the spawn fails, so a returned Child has a started process behind it.
Child spawn_with_stdout(char const* program, std::vector<std::string> const& env_overrides)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Keeps the child's diagnostics out of the benchmark's own report.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> env_text;
    for (char** entry = environ; *entry != nullptr; ++entry)
        env_text.emplace_back(*entry);
    env_text.insert(env_text.end(), env_overrides.begin(), env_overrides.end());
    // The pointers are taken only once env_text has its final size; a later insertion could move
    // the strings and leave them dangling.
    std::vector<char*> env;
    for (auto& text : env_text)
        env.push_back(text.data());
    env.push_back(nullptr);

    char* argv[] = {const_cast<char*>(program), nullptr};
    Child child;
    if (posix_spawn(&child.pid, program, &actions, nullptr, argv, env.data()) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, a child that died without announcing would never bring
    // end of file, and announced would wait forever.
    close(fds[1]);
    child.out = fdopen(fds[0], "r");
    return child;
}

// Blocks until a line starts with name and "=", and returns the rest without its line ending;
// nullopt means the output ended first.
std::optional<std::string> announced(Child const& child, std::string const& name)
{
    char line[512];
    while (std::fgets(line, sizeof line, child.out) != nullptr) {
        std::string text(line);
        if (text.rfind(name + "=", 0) == 0) {
            text.erase(0, name.size() + 1);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            return text;
        }
    }
    return std::nullopt;
}

void finish(Child& child)
{
    // A child that has already exited keeps its pid until waitpid, so the signal cannot reach an
    // unrelated process.
    kill(child.pid, SIGTERM);
    int status = 0;
    waitpid(child.pid, &status, 0);
    std::fclose(child.out);
}

// "http://127.0.0.1:PORT/..." → PORT
int port_of(std::string const& url)
{
    auto colon = url.find(':', url.find("//") + 2);
    return std::atoi(url.c_str() + colon + 1);
}

void BM_startup_to_first_app_info(benchmark::State& state)
{
    auto home = std::filesystem::temp_directory_path() / "brinkel-startup-bench";
    for (auto _ : state) {
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / "data");
        std::filesystem::create_directories(home / "run");
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
        // The clock starts after the directories are prepared, so their cost is not counted.
        auto start = std::chrono::steady_clock::now();
        Child child = spawn_with_stdout(BRINKEL_PROGRAM_PATH,
            {"BRINKEL_SHELL=loopback", "HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
             "XDG_RUNTIME_DIR=" + (home / "run").string()});
        auto url = announced(child, "BRINKEL_LOOPBACK_URL");
        if (!url) {
            state.SkipWithError("brinkel did not announce its address");
            finish(child);
            break;
        }
        // The token is everything after the 7 characters of "#token=", up to the end of the
        // announced line.
        std::string token = url->substr(url->find("#token=") + 7);
        httplib::Client client("127.0.0.1", port_of(*url));
        std::string origin = "http://127.0.0.1:" + std::to_string(port_of(*url));
        auto answer = client.Post("/ipc", {{"Authorization", "Bearer " + token}, {"Origin", origin}},
            R"({"cmd":"app_info","args":{},"window":"main"})", "application/json");
        auto elapsed = std::chrono::steady_clock::now() - start;
        // Status 200 alone is not enough; the body must also contain "ok" for the time to count.
        if (!answer || answer->status != 200 || answer->body.find("\"ok\"") == std::string::npos) {
            state.SkipWithError("app_info did not answer");
            finish(child);
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        finish(child);
    }
    std::filesystem::remove_all(home);
}

void BM_startup_reference_httplib(benchmark::State& state)
{
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Child child = spawn_with_stdout(BRINKEL_REFERENCE_SERVER_PATH, {});
        auto url = announced(child, "REFERENCE_URL");
        if (!url) {
            state.SkipWithError("the reference server did not start");
            finish(child);
            break;
        }
        httplib::Client client("127.0.0.1", port_of(*url));
        auto answer = client.Post("/ipc", R"({"cmd":"app_info"})", "application/json");
        auto elapsed = std::chrono::steady_clock::now() - start;
        if (!answer || answer->status != 200) {
            state.SkipWithError("the reference server did not answer");
            finish(child);
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        finish(child);
    }
}

} // namespace

// Manual time reports only what SetIterationTime was given, leaving out clean-up and shutdown; one
// iteration in each of 40 repetitions makes the aggregates cover 40 separate processes.
BENCHMARK(BM_startup_to_first_app_info)->UseManualTime()->Iterations(1)->Repetitions(40)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_startup_reference_httplib)->UseManualTime()->Iterations(1)->Repetitions(40)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

#endif
