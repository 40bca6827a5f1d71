/*
 * Runs the built program as a child process and talks to it over its loopback HTTP bridge, as a
 * page would. A helper class starts the child with a filtered environment, reads the port and
 * token from the first line it prints, and collects its exit status. The tests then cover
 * start-up, single-instance hand-over, quitting, durable saving and behaviour without a keyring. A
 * fake service and a stalling one take the place of the remote service, reached through an
 * environment variable. Files are kept under a temporary root, so programs started on the same
 * root share data and claim.
 */
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "support/base64.hpp"
#include "tests/fake_ado/fake_ado_server.hpp"
#include "tests/tools/temp_dir.hpp"

// Declared outside the namespace so that it names the C library's variable and not a new one of
// the same name.
extern char** environ;

namespace brinkel {
namespace {

// The built program, started with the loopback shell in a private home.
class Program {
public:
    // `runner`: a command that runs the program, such as a tracer, with its arguments.
    Program(std::filesystem::path const& root, bool announce, std::vector<std::string> extra_environment = {},
            std::vector<std::string> runner = {})
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            std::string_view variable = *entry;
            // Nothing of the caller's desktop or data may leak in: no display, no session bus
            // (so no keyring), and files only under the root.
            if (variable.starts_with("DISPLAY=") || variable.starts_with("WAYLAND_DISPLAY=")
                || variable.starts_with("BRINKEL_") || variable.starts_with("XDG_") || variable.starts_with("HOME=")
                || variable.starts_with("APPDATA=") || variable.starts_with("DBUS_SESSION_BUS_ADDRESS=")
                || variable.starts_with("TMPDIR="))
                continue;
            // Compares up to and including the equals sign: ASAN_OPTIONS=detect_leaks=0 replaces
            // ASAN_OPTIONS= and leaves a longer name with the same beginning alone. An extra entry
            // must contain an equals sign, as without one the prefix is empty and matches every
            // variable.
            bool const overridden = std::ranges::any_of(extra_environment, [&](std::string const& extra) {
                return variable.starts_with(extra.substr(0, extra.find('=') + 1));
            });
            if (!overridden)
                environment.emplace_back(variable);
        }
        // Added after the filter has dropped the caller's values, so each of these names occurs
        // once, unless an extra entry repeats it.
        environment.push_back("BRINKEL_SHELL=loopback");
        environment.push_back("HOME=" + (root / "home").string());
        environment.push_back("XDG_DATA_HOME=" + (root / "data").string());
        environment.push_back("XDG_RUNTIME_DIR=" + (root / "run").string());
        environment.push_back("TMPDIR=" + (root / "tmp").string());
        for (auto& variable : extra_environment)
            environment.push_back(std::move(variable));

        // The pipe carries the child's standard output, where the address is announced. If it
        // cannot be made, no child is started and port stays empty, which the tests check before
        // going on.
        int output[2];
        if (::pipe(output) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            ::close(output[1]);
            // The program's path comes last, after the runner and its options; without a runner it
            // is itself the first argument. The first argument is executed as a path with no
            // search through PATH, so a runner has to be given in full.
            runner.emplace_back(BRINKEL_PROGRAM_PATH);
            // These are pointers into the strings of runner, which must not grow or change once
            // they are collected.
            std::vector<char*> arguments;
            for (auto& argument : runner)
                arguments.push_back(argument.data());
            arguments.push_back(nullptr);
            std::vector<char*> variables;
            for (auto& variable : environment)
                variables.push_back(variable.data());
            // Both lists end in a null pointer, as execve requires. It returns only when it fails;
            // the child then leaves through _exit with 127, so that the test program's exit
            // handlers do not run a second time in the copy.
            variables.push_back(nullptr);
            ::execve(arguments[0], arguments.data(), variables.data());
            ::_exit(127);
        }
        ::close(output[1]);
        // The parent has given up its write end by now. A child that dies without printing
        // therefore ends the stream, and reading the announcement stops instead of blocking for
        // good.
        output_fd_ = output[0];
        if (announce)
            read_announcement();
    }

    ~Program()
    {
        // A test that fails early leaves the child running, so it is killed and collected here.
        // After wait() this is skipped, because the system may have given the same process id to
        // another process.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_fd_ >= 0)
            ::close(output_fd_);
    }

    // Stays empty when the announcement was not asked for or did not have the expected form.
    std::optional<std::uint16_t> port;
    std::string token;

    // The exit status, or -1 when it did not exit normally.
    int wait()
    {
        int status = 0;
        // A signal can interrupt the wait before the child has ended; only then is it repeated.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) { }
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Asks for an orderly end, which the program answers with status 0. A kill would make wait()
    // return -1.
    void terminate() { ::kill(pid_, SIGTERM); }
    pid_t pid() const { return pid_; }

private:
    void read_announcement()
    {
        std::string line;
        char byte = 0;
        // One byte at a time, so that nothing after the line is taken from the pipe. End of output
        // also stops the loop, and the checks below then judge what was read.
        while (::read(output_fd_, &byte, 1) == 1 && byte != '\n')
            line += byte;
        constexpr std::string_view prefix = "BRINKEL_LOOPBACK_URL=http://127.0.0.1:";
        if (!line.starts_with(prefix))
            return;
        // What remains looks like 40123/#token=abc: the separator is found at 5, the digits before
        // it give port 40123 and the text after it gives the token abc.
        auto rest = line.substr(prefix.size());
        auto slash = rest.find("/#token=");
        if (slash == std::string::npos)
            return;
        port = static_cast<std::uint16_t>(std::stoi(rest.substr(0, slash)));
        token = rest.substr(slash + std::string_view("/#token=").size());
    }

    pid_t pid_ = -1;
    int output_fd_ = -1;
    bool exited_ = false;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data directory is left out on purpose of this list: the program has to create it
        // itself.
        std::filesystem::create_directories(root / "home");
        std::filesystem::create_directories(root / "run");
        std::filesystem::create_directories(root / "tmp");
        // A runtime directory is meant to be accessible to its owner alone, so the mode is
        // narrowed before a program uses it.
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    }

    TempDir temp;
    std::filesystem::path const root = temp.path();
};

// Sends one command the way the page does, on behalf of the main window. The default arguments
// hold a field that the commands do not know, which they have to put up with. The result converts
// to false when no answer arrived at all, so callers check it before reading the status.
httplib::Result call_ipc(httplib::Client& client, std::optional<std::string> token, std::string const& command,
                         nlohmann::json args = {{"ignored", true}})
{
    // Without a token the header is left out entirely, which is a different case from a header
    // holding a wrong one.
    httplib::Headers headers;
    if (token)
        headers.emplace("Authorization", "Bearer " + *token);
    nlohmann::json const body{{"cmd", command}, {"args", std::move(args)}, {"window", "main"}};
    return client.Post("/ipc", headers, body.dump(), "application/json");
}

TEST_F(ProgramTest, AnswersAppInfoOverTheLoopbackBridgeOnlyWithItsToken)
{
    Program program(root, true);
    ASSERT_TRUE(program.port.has_value());
    EXPECT_EQ(program.token.size(), 43u); // 32 bytes, URL-safe Base64 without padding
    httplib::Client client("127.0.0.1", *program.port);

    auto answered = call_ipc(client, program.token, "app_info");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    // Comparing the whole text also fixes the order of the fields and rules out extra ones.
    EXPECT_EQ(answered->body, R"({"ok":{"name":"Brinkel","version":"0.1.9","buildNumber":"26092201",)"
                              R"("channel":"stable","architecture":"domain-core"}})");
    auto again = call_ipc(client, program.token, "app_info");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, answered->body);

    // The wrong token is the right one plus one character, so comparing only the beginning would
    // let it through.
    for (auto const& token : {std::optional<std::string>(), std::optional<std::string>(program.token + "x")}) {
        SCOPED_TRACE(token ? "wrong token" : "no token");
        auto refused = call_ipc(client, token, "app_info");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 401);
    }

    // The settings reach the stores of the private data directory.
    auto settings = call_ipc(client, program.token, "get_settings");
    ASSERT_TRUE(settings);
    auto settings_json = nlohmann::json::parse(settings->body);
    EXPECT_EQ(settings_json["ok"]["cache"]["enabled"], true);
    EXPECT_TRUE(std::filesystem::is_directory(root / "data" / "com.talmerc.brinkel"));

    // The commands that steer build watching find it managed.
    auto interval = call_ipc(client, program.token, "set_poll_interval", {{"seconds", 300}});
    ASSERT_TRUE(interval);
    EXPECT_EQ(interval->body, R"({"ok":null})");
    auto after = call_ipc(client, program.token, "get_settings");
    ASSERT_TRUE(after);
    EXPECT_EQ(nlohmann::json::parse(after->body)["ok"]["pollIntervalSecs"], 300);

    // Differs from the real command by its capital L alone: names are matched with their case, and
    // the answer repeats the name as it was sent.
    auto unknown = call_ipc(client, program.token, "List_pull_requests");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->body, R"({"err":"Command List_pull_requests not found"})");

    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // Searched rather than compared, as the type may be followed by a character set.
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    // The port is chosen at run time, so the policy has to be put together for this run; a fixed
    // one would keep the page from reaching its own bridge.
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find(
                  "connect-src 'self' http://127.0.0.1:" + std::to_string(*program.port)),
              std::string::npos);

    // The popover's address and any in-app address get the same page shell.
    for (char const* target : {"/index.html?view=tray", "/settings"}) {
        SCOPED_TRACE(target);
        auto same = client.Get(target);
        ASSERT_TRUE(same);
        EXPECT_EQ(same->status, 200);
        EXPECT_EQ(same->body, page->body);
    }

    program.terminate();
    EXPECT_EQ(program.wait(), 0);
}

TEST_F(ProgramTest, ClosingTheMainWindowKeepsTheProgramAndASecondLaunchHandsOver)
{
    Program first(root, true);
    ASSERT_TRUE(first.port.has_value());
    httplib::Client client("127.0.0.1", *first.port);
    httplib::Headers const headers{{"Authorization", "Bearer " + first.token}};
    // Closing is reported as an event that is answered without content. That the program lives on
    // is shown by the app_info call further down.
    auto closed = client.Post("/window-event", headers, R"({"window":"main","event":"close"})", "application/json");
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->status, 204);

    // Started on the same root, so it meets the first one's claim. It is not asked for an address
    // because it should hand over and end with 0 without opening a bridge.
    Program second(root, false);
    EXPECT_EQ(second.wait(), 0);

    auto answered = call_ipc(client, first.token, "app_info");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    first.terminate();
    EXPECT_EQ(first.wait(), 0);
}

// quit_app ends the program, but only once its answer has gone out whole.
TEST_F(ProgramTest, QuitAppAnswersWholeThenEndsWithZero)
{
    // Sending the answer races against ending the process, so one good run proves little; the test
    // repeats it. Each run waits for its program to end, or the next one would hand over to it.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        Program program(root, true);
        ASSERT_TRUE(program.port.has_value());
        httplib::Client client("127.0.0.1", *program.port);
        auto answered = call_ipc(client, program.token, "quit_app");
        ASSERT_TRUE(answered) << httplib::to_string(answered.error());
        EXPECT_EQ(answered->status, 200);
        EXPECT_EQ(answered->body, R"({"ok":null})");
        // No signal was sent, so the exit is the work of quit_app alone.
        EXPECT_EQ(program.wait(), 0);
    }
}

// A saved setting lasts a power cut: the new file is flushed and renamed over the old, and
// then the directory that names it is flushed too.
TEST_F(ProgramTest, ASavedSettingReachesTheDiskWithItsDirectory)
{
    // The tracer writes to this file. Its -f option follows the threads and begins each line with
    // the thread's id, and -y adds the path to each descriptor; the searches below need both.
    auto const trace = root / "trace.txt";
    // The leak check cannot run under a tracer.
    Program program(root, true, {"ASAN_OPTIONS=detect_leaks=0"},
                    {"/usr/bin/strace", "-f", "-qq", "-y", "-e", "trace=rename,renameat,renameat2,fsync,fdatasync",
                     "-o", trace.string()});
    ASSERT_TRUE(program.port.has_value());
    httplib::Client client("127.0.0.1", *program.port);
    auto saved = call_ipc(client, program.token, "set_poll_interval", {{"seconds", 300}});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->body, R"({"ok":null})");
    // Ended by quit_app, not by a signal, which the tracer would take for itself.
    (void)call_ipc(client, program.token, "quit_app");
    // The child here is the tracer, which takes over the traced program's status. Once it has
    // ended, the trace file is complete and can be read.
    EXPECT_EQ(program.wait(), 0);

    // The program names the file as it was told; the tracer names a descriptor by its real path.
    auto const data_dir = root / "data" / "com.talmerc.brinkel";
    auto const settings = (data_dir / "settings.json").string();
    // A descriptor appears as its number followed by the path in angle brackets. The path is made
    // canonical because the temporary root may lead through a symbolic link.
    auto const synced_dir = "<" + std::filesystem::canonical(data_dir).string() + ">";
    std::ifstream lines(trace);
    ASSERT_TRUE(lines.is_open());
    std::vector<std::string> calls;
    for (std::string line; std::getline(lines, line);)
        calls.push_back(line);
    // Each line begins with the thread's id; the flush that counts is the saving thread's.
    auto const renamed = std::ranges::find_if(calls, [&](std::string const& line) {
        // The beginning " rename" fits all three traced forms of the call. The full path with its
        // quotes must appear, so a temporary name that merely starts the same way does not match.
        return line.find(" rename") != std::string::npos && line.find("\"" + settings + "\"") != std::string::npos;
    });
    ASSERT_NE(renamed, calls.end()) << "no rename onto " << settings << " in " << trace;
    // Keeps the space after the id, so that thread 123 does not also match the lines of thread
    // 1234.
    auto const thread = renamed->substr(0, renamed->find(' ') + 1);
    // Starts at the rename: a flush of the directory before it would not cover the new name.
    auto const directory_synced = std::find_if(renamed, calls.end(), [&](std::string const& line) {
        return line.starts_with(thread) && line.find(" fsync(") != std::string::npos
            && line.find(synced_dir) != std::string::npos;
    });
    EXPECT_NE(directory_synced, calls.end()) << *renamed;
}

// A service that takes every request and answers none until released.
class StalledService {
public:
    StalledService()
    {
        // Counts the request and wakes a waiting test, then sleeps until released, giving up the
        // mutex meanwhile. One condition variable serves both directions, hence notify_all. The
        // limit of 60 seconds keeps a test that fails to release from hanging for ever.
        server_.Get(".*", [this](httplib::Request const&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            ++requests_;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(60), [this] { return released_; });
            response.status = 503;
        });
        // Bound before the thread starts, so the port is known as soon as the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~StalledService()
    {
        // Has to come first: the server's thread ends only after its running handlers do, and a
        // handler still asleep would hold up the join.
        release();
        server_.stop();
        thread_.join();
    }

    std::string endpoints_variable() const
    {
        // All three bases lead to this server, so whichever the sign-in asks first, it hangs.
        std::string const base = "http://127.0.0.1:" + std::to_string(port_);
        nlohmann::json const endpoints{{"organization_base", base + "/"}, {"profile_base", base}, {"authority", base}};
        return "BRINKEL_TEST_ENDPOINTS=" + endpoints.dump();
    }
    bool wait_for_request(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex_);
        // Tests the count and not just the wake-up, so a request that arrived before this call is
        // seen too. False means the limit passed without one.
        return changed_.wait_for(lock, limit, [this] { return requests_ > 0; });
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int requests_ = 0;
    bool released_ = false;
};

// Quitting while a request hangs: the claim is given up at once, so a launch meanwhile runs
// as the new instance, and the old one is gone within 2 seconds of the signal.
TEST_F(ProgramTest, AQuitReleasesTheClaimFirstAndEndsInTimeWhileARequestHangs)
{
    // Declared before the programs, so it is destroyed after them and goes on stalling for as long
    // as they run.
    StalledService stalled;
    Program first(root, true, {stalled.endpoints_variable()});
    ASSERT_TRUE(first.port.has_value());
    // The call blocks, so it needs a thread of its own. The long limit keeps the client from being
    // the one to give up, and the result is dropped because the program may end before answering.
    std::thread hanging([&] {
        httplib::Client client("127.0.0.1", *first.port);
        client.set_read_timeout(std::chrono::seconds(60));
        (void)call_ipc(client, first.token, "login_with_pat", {{"org", "contoso"}, {"pat", "token"}});
    });
    // The signal must fall while the outgoing request is under way; sent earlier, it would test an
    // ordinary quit.
    ASSERT_TRUE(stalled.wait_for_request(std::chrono::seconds(20)));

    auto const signalled = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration took{};
    // A value that wait() cannot return, so a status that was not filled in is told apart from an
    // abnormal end.
    int first_status = -2;
    first.terminate();
    // Waiting on its own thread gives the true time, since creating the second program below
    // blocks until that one has announced itself. Both results are read only after the join.
    std::thread waiter([&] {
        first_status = first.wait();
        took = std::chrono::steady_clock::now() - signalled;
    });
    // Started straight after the signal, when the first may still be shutting down. It announces
    // an address only if the claim was already free.
    Program second(root, true);
    waiter.join();
    EXPECT_EQ(first_status, 0);
    EXPECT_LT(took, std::chrono::seconds(2));
    // Only an instance of its own announces its address.
    ASSERT_TRUE(second.port.has_value());
    httplib::Client client("127.0.0.1", *second.port);
    auto answered = call_ipc(client, second.token, "app_info");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);

    // And it holds the claim now: a further launch hands over to it.
    Program third(root, false);
    EXPECT_EQ(third.wait(), 0);
    second.terminate();
    EXPECT_EQ(second.wait(), 0);
    // Released before the join, so that nothing the hanging call depends on is still held back.
    stalled.release();
    hanging.join();
}

// GTK and WebKit come with the shell module only, so the loopback shell starts without them.
TEST_F(ProgramTest, TheLoopbackShellRunsWithoutLoadingGtk)
{
    Program program(root, true);
    ASSERT_TRUE(program.port.has_value());
    // This file lists what is mapped into the process, shared libraries with their paths. The
    // announcement has been read by now, so the shell is up and whatever it needs to start has
    // been loaded.
    std::ifstream maps("/proc/" + std::to_string(program.pid()) + "/maps");
    ASSERT_TRUE(maps.is_open());
    std::string line;
    std::size_t mapped = 0;
    while (std::getline(maps, line)) {
        ++mapped;
        for (std::string_view const library : {"libgtk-3", "libwebkit2gtk", "libjavascriptcoregtk", "brinkel_gtk_shell"})
            EXPECT_EQ(line.find(library), std::string::npos) << line;
    }
    // Without this, a file that could be opened but gave no lines would pass the test.
    EXPECT_GT(mapped, 0U);
    program.terminate();
    EXPECT_EQ(program.wait(), 0);
}

// The encodings in which the program could hold a PAT: as typed, inside its Basic header,
// and as UTF-16 text.
std::vector<std::string> encodings_of(std::string const& pat)
{
    // A zero byte after each character gives little-endian UTF-16, which holds for plain ASCII:
    // "pa" becomes p, 0, a, 0.
    std::string utf16;
    for (char const c : pat) {
        utf16 += c;
        utf16 += '\0';
    }
    // Basic credentials are a user name, a colon and a password in Base64; here the name is empty,
    // hence the leading colon. The colon also shifts the Base64 grouping, so the token encoded
    // alone looks different and is searched for separately.
    return {pat, base64_encode(":" + pat), base64_encode(pat), base64_encode(":" + pat, Base64Alphabet::url_safe),
            utf16};
}

// The files under `dir` whose bytes hold any of `needles`.
std::vector<std::string> files_holding(std::filesystem::path const& dir, std::vector<std::string> const& needles)
{
    std::vector<std::string> found;
    // A missing directory counts as holding nothing; iterating over it would throw.
    if (!std::filesystem::exists(dir))
        return found;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        // Reads the whole file at once, so a match cannot be cut in two at a block border. The
        // extra parentheses keep the line from being taken for a function declaration.
        std::string const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A file is listed once for each encoding it holds, so a failing test may name it several
        // times.
        for (auto const& needle : needles)
            if (bytes.find(needle) != std::string::npos)
                found.push_back(entry.path().string());
    }
    return found;
}

constexpr std::string_view contoso_repository = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";

// Mina's organisation contoso, reached with `pat`: project Web, one repository, two pull requests.
fake_ado::FakeAdoFixture contoso_fixture(std::string const& pat)
{
    fake_ado::FakeAdoFixture fixture;
    fixture.profile = {.id = "u-mina", .display_name = "Mina Park", .public_alias = std::nullopt};
    fixture.organizations = {{.id = "org-contoso", .name = "contoso", .uri = std::nullopt, .projects = {{"proj-web", "Web"}}}};
    fixture.pats = {{.token = pat, .organizations = std::nullopt}};
    fixture.repositories = {{.id = std::string(contoso_repository), .name = "storefront", .project = "Web"}};
    // Both are active, belong to the one repository and were created by someone other than the
    // signed-in user, so a list of all active ones must give exactly 11 and 12.
    for (int id : {11, 12}) {
        fixture.pull_requests.push_back({
            {"pullRequestId", id},
            {"title", "Change " + std::to_string(id)},
            {"status", "active"},
            {"createdBy", {{"id", "u-jun"}, {"displayName", "Jun Seo"}}},
            {"creationDate", "2026-11-02T09:00:00Z"},
            {"sourceRefName", "refs/heads/feature/" + std::to_string(id)},
            {"targetRefName", "refs/heads/main"},
            {"repository", {{"id", contoso_repository}}},
            {"reviewers", nlohmann::json::array()},
            {"mergeStatus", "succeeded"},
            {"isDraft", false},
        });
    }
    return fixture;
}

// No session bus and no display, so no keyring: the sign-in holds for the run, in memory only.
TEST_F(ProgramTest, WithoutAKeyringASignInHoldsForTheRunAndNothingOnDiskKeepsThePat)
{
    // Long and unusual enough that finding it in a file means it was stored there.
    std::string const pat = "pat-for-contoso-7f3e9a";
    fake_ado::FakeAdoServer fake(contoso_fixture(pat));
    fake.start();
    ASSERT_NE(fake.port(), 0);
    std::string const endpoints = "BRINKEL_TEST_ENDPOINTS=" + fake.endpoints_json();

    // A failed ASSERT leaves only this lambda, so the checks on disk after the call still run.
    auto const sign_in_and_list = [&](httplib::Client& client, std::string const& token) {
        auto signed_in = call_ipc(client, token, "login_with_pat", {{"org", "contoso"}, {"pat", pat}});
        ASSERT_TRUE(signed_in);
        auto const login = nlohmann::json::parse(signed_in->body);
        ASSERT_TRUE(login.contains("ok")) << signed_in->body;
        EXPECT_EQ(login["ok"]["state"], "success");
        EXPECT_EQ(login["ok"]["account"]["sessionOnly"], true);
        EXPECT_EQ(login["ok"]["account"]["displayName"], "Mina Park");

        // Asked by a separate command, the account is still there: the sign-in outlives the
        // request that made it.
        auto again = call_ipc(client, token, "get_account");
        ASSERT_TRUE(again);
        EXPECT_EQ(nlohmann::json::parse(again->body)["ok"]["sessionOnly"], true) << again->body;

        auto listed = call_ipc(client, token, "list_pull_requests",
                               {{"org", "contoso"}, {"project", "Web"}, {"filter", "all_active"}});
        ASSERT_TRUE(listed);
        auto const list = nlohmann::json::parse(listed->body);
        ASSERT_TRUE(list.contains("ok") && list["ok"].is_array()) << listed->body;
        std::vector<int> ids;
        for (auto const& pull_request : list["ok"])
            ids.push_back(pull_request["id"].get<int>());
        // Sorted because the order of the list is not what this test is about.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (std::vector<int>{11, 12}));
    };
    // Both runs share the root and the fake service. The second does not sign in, so an account
    // found there would have come from the disk.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "after a restart");
        Program program(root, true, {endpoints});
        ASSERT_TRUE(program.port.has_value());
        httplib::Client client("127.0.0.1", *program.port);
        // Nobody is signed in, also after the restart: an answer, not a failure to retry.
        auto account = call_ipc(client, program.token, "get_account");
        ASSERT_TRUE(account);
        EXPECT_EQ(account->body, R"({"ok":null})");
        if (run == 0)
            sign_in_and_list(client, program.token);
        // Searches the whole root, including the runtime and temporary directories. It is done
        // again after the exit, since ending the program could write files too.
        EXPECT_EQ(files_holding(root, encodings_of(pat)), std::vector<std::string>{});
        // The cache ran in memory: no database that a later run could not open.
        EXPECT_FALSE(std::filesystem::exists(root / "data" / "com.talmerc.brinkel" / "cache.sqlite3"));
        program.terminate();
        EXPECT_EQ(program.wait(), 0);
        EXPECT_EQ(files_holding(root, encodings_of(pat)), std::vector<std::string>{});
    }
}

// Without a keyring the cache lives in memory, so pins, presets and marks are gone at the next
// start: each store says so when it saves and when it reads.
TEST_F(ProgramTest, WithoutAKeyringPinsPresetsAndReviewProgressSayTheyAreNotKept)
{
    std::string const pat = "pat-for-contoso-7f3e9a";
    fake_ado::FakeAdoServer fake(contoso_fixture(pat));
    fake.start();
    ASSERT_NE(fake.port(), 0);
    Program program(root, true, {"BRINKEL_TEST_ENDPOINTS=" + fake.endpoints_json()});
    ASSERT_TRUE(program.port.has_value());
    httplib::Client client("127.0.0.1", *program.port);
    // Sends a command, notes a failure unless the answer has an ok member, and returns that member
    // or null. It uses ADD_FAILURE because a fatal assertion works only in a function without a
    // return value.
    auto const ok = [&](std::string const& command, nlohmann::json args) {
        auto answered = call_ipc(client, program.token, command, std::move(args));
        if (!answered) {
            ADD_FAILURE() << command << ": no answer";
            return nlohmann::json();
        }
        auto const body = nlohmann::json::parse(answered->body);
        EXPECT_TRUE(body.contains("ok")) << command << ": " << answered->body;
        return body.value("ok", nlohmann::json());
    };

    auto const login = ok("login_with_pat", {{"org", "contoso"}, {"pat", pat}});
    ASSERT_EQ(login["state"], "success");
    ASSERT_EQ(login["account"]["sessionOnly"], true);
    ASSERT_EQ(login["account"]["organizations"][0]["name"], "contoso") << login.dump();
    // The ids come from the login answer, as the program may name accounts and organisations
    // differently from the fake service.
    nlohmann::json const scope = {{"accountId", login["account"]["id"]},
                                  {"orgId", login["account"]["organizations"][0]["id"]},
                                  {"orgName", "contoso"}, {"projectId", "proj-web"}};
    nlohmann::json const no_pins = {{"repositoryIds", nlohmann::json::array()}, {"persisted", false}};
    nlohmann::json const one_pin = {{"repositoryIds", {contoso_repository}}, {"persisted", false}};
    // Reading alone has to say persisted false, before anything has been pinned.
    EXPECT_EQ(ok("get_repository_pins", {{"scope", scope}}), no_pins);
    // Shows that the repository to be pinned does exist in this scope.
    auto const repositories = ok("list_repositories", {{"scope", scope}});
    ASSERT_NE(repositories.dump().find(contoso_repository), std::string::npos) << repositories.dump();
    EXPECT_EQ(ok("set_repository_pin", {{"scope", scope}, {"repoId", contoso_repository}, {"pinned", true}}), one_pin);
    EXPECT_EQ(ok("get_repository_pins", {{"scope", scope}}), one_pin);

    EXPECT_EQ(ok("get_comment_presets", nlohmann::json::object())["persisted"], false);
    // The innermost braces form one preset object and those around it an array with that single
    // entry. Its alias ship must come back as the id custom:ship.
    nlohmann::json const presets = {{"presets", {{{"alias", "ship"}, {"name", "Ship it"}, {"body", "Ship it!"}}}}};
    // The elements of a braced list are evaluated from left to right, so the presets are saved
    // before they are read back, and both answers go through the same checks.
    for (auto const& answered : {ok("set_comment_presets", presets), ok("get_comment_presets", nlohmann::json::object())}) {
        EXPECT_EQ(answered["persisted"], false) << answered.dump();
        EXPECT_EQ(answered["presets"][0]["id"], "custom:ship") << answered.dump();
    }

    nlohmann::json key = {{"org", "contoso"}, {"project", "Web"}, {"repoId", contoso_repository}, {"prId", 11},
                          {"iterationId", 1}};
    EXPECT_EQ(ok("get_pr_review_progress", key),
              (nlohmann::json{{"iterationId", 1}, {"viewedPaths", nlohmann::json::array()}, {"persisted", false}}));
    nlohmann::json const marked = {{"iterationId", 1}, {"viewedPaths", {"src/a.ts"}}, {"persisted", false}};
    // The same key serves for saving, with the paths added, and for reading, with them erased
    // again. What the last call returns therefore comes from the store and not from its own
    // arguments.
    key["viewedPaths"] = {"src/a.ts"};
    EXPECT_EQ(ok("set_pr_review_progress", key), marked);
    key.erase("viewedPaths");
    EXPECT_EQ(ok("get_pr_review_progress", key), marked);

    program.terminate();
    EXPECT_EQ(program.wait(), 0);
}

} // namespace
} // namespace brinkel
