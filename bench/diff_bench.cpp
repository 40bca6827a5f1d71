// The file line diff of two 2,000-line files with scattered changes, read from disk, beside
// `git diff --no-index` of the same two files run as a child process in the same run.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "domain/file_line_diff.hpp"

// POSIX leaves this declaration to the program. posix_spawnp gets it below, so git runs with this
// process's environment.
extern char** environ;

namespace {

constexpr int line_count = 2000;

// A source-like file; the changed copy rewrites, inserts and drops lines in 40 places.
struct DiffPair {
    std::filesystem::path dir;
    std::filesystem::path old_path;
    std::filesystem::path new_path;

    DiffPair()
    {
        // An array rather than a pointer to the literal, because mkdtemp writes the final name
        // into it.
        char pattern[] = "/tmp/brinkel-diff-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        old_path = dir / "old.txt";
        new_path = dir / "new.txt";
        // The fixed seed gives the same changes in each run, so times of different runs compare
        // the same pair of files.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, line_count - 1);
        std::vector<std::string> old_lines;
        for (int n = 0; n < line_count; ++n)
            old_lines.push_back("    value_" + std::to_string(n % 97) + " = compute(" + std::to_string(n) + ");");
        std::vector<std::string> new_lines = old_lines;
        for (int change = 0; change < 40; ++change) {
            // Rewrite, insert and erase take turns, so the size moves between 2,000 and 2,001 and
            // the remainder leaves the picked index as it is; it keeps the index in range should
            // the mix change. 40 changes make 14 rewrites, 13 inserts and 13 erases, so the new
            // file ends with 2,000 lines again.
            auto const at = static_cast<std::size_t>(pick(random)) % new_lines.size();
            switch (change % 3) {
            case 0: new_lines[at] += " // changed"; break;
            case 1: new_lines.insert(new_lines.begin() + static_cast<std::ptrdiff_t>(at), "    inserted();"); break;
            default: new_lines.erase(new_lines.begin() + static_cast<std::ptrdiff_t>(at)); break;
            }
        }
        write(old_path, old_lines);
        write(new_path, new_lines);
    }
    ~DiffPair() { std::filesystem::remove_all(dir); }

    static void write(std::filesystem::path const& path, std::vector<std::string> const& lines)
    {
        // The stream is flushed and closed when write returns, so both files are complete before a
        // benchmark reads them.
        std::ofstream out(path, std::ios::binary);
        for (auto const& line : lines)
            out << line << '\n';
    }
};

// Creates the files on the first call, which both benchmarks make ahead of their loops.
DiffPair const& pair()
{
    static DiffPair const files;
    return files;
}

std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_FileLineDiff(benchmark::State& state)
{
    auto const& files = pair();
    std::size_t hunks = 0;
    for (auto _ : state) {
        // Read again in each pass, because the git process also has to open and read both files
        // each time.
        std::string const old_text = read_file(files.old_path);
        std::string const new_text = read_file(files.new_path);
        auto diff = brinkel::diff_file_lines(old_text, new_text);
        hunks = diff.hunks.size();
        benchmark::DoNotOptimize(diff);
    }
    state.counters["hunks"] = static_cast<double>(hunks);
}
// Wall time here too, so that both results are measured by the same clock.
BENCHMARK(BM_FileLineDiff)->Unit(benchmark::kMicrosecond)->UseRealTime();

// git's exit status 1 means "differences found"; anything else is a failed run.
void BM_GitDiffNoIndex(benchmark::State& state)
{
    auto const& files = pair();
    // argv only points into these two strings, so they have to outlive the loop.
    std::string const old_arg = files.old_path.string();
    std::string const new_arg = files.new_path.string();
    char const* argv[] = {"git", "diff", "--no-index", "--no-color", "-U3", old_arg.c_str(), new_arg.c_str(), nullptr};
    // Set up once and reused for each child; both breaks below still lead to the destroy call.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawnp(&child, "git", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) {
            state.SkipWithError("git could not be started");
            break;
        }
        // Waiting puts the child's whole run inside the timing and reaps it, so no zombies pile up
        // over the passes.
        int status = 0;
        ::waitpid(child, &status, 0);
        // The exit code means something only after a normal exit, hence WIFEXITED first; a child
        // killed by a signal counts as failed.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
            state.SkipWithError("git diff did not report differences");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
// Wall time: nearly all of git's work happens in the child, outside this process's CPU time.
BENCHMARK(BM_GitDiffNoIndex)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
