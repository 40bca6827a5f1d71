// The loopback shell's answers as a browser asks for them: the front end's script and a large
// IPC answer, each with and without `Accept-Encoding: br`, over a fresh connection per request
// as the shell serves them. Targets: the script with br within twice the time without it, the
// IPC answer with br within 1.5 times.
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "lib/dispatcher.hpp"
#include "platform/assets/embedded_asset.hpp"
#include "platform/assets/embedded_page_source.hpp"
#include "platform/shell/loopback_shell.hpp"
#include "pull_request_answer.hpp"

namespace {

using brinkel::platform::LoopbackShell;

// One shell for every case, answering each call with the same large list.
class RunningShell {
public:
    RunningShell() : answer_(brinkel::bench::generate_pull_request_list_answer(2000))
    {
        brinkel::platform::ShellHandlers handlers;
        handlers.ipc = [this](brinkel::IpcCall call) {
            call.responder(brinkel::IpcReply{true, answer_});
            return true;
        };
        auto created = LoopbackShell::create(brinkel::platform::LoopbackOptions{0, &announced_}, std::move(handlers), pages_);
        if (!created)
            std::abort();
        shell_ = std::move(*created);
        (void)shell_->create_window("main");
        runner_ = std::thread([this] { (void)shell_->run(); });
    }
    ~RunningShell()
    {
        shell_->quit(0);
        runner_.join();
    }

    std::uint16_t port() const { return shell_->port(); }
    std::string const& token() const { return shell_->token(); }
    std::size_t answer_size() const { return answer_.size(); }

private:
    std::string answer_;
    brinkel::EmbeddedPageSource pages_;
    std::ostringstream announced_;
    std::unique_ptr<LoopbackShell> shell_;
    std::thread runner_;
};

RunningShell& running_shell()
{
    static RunningShell shell;
    return shell;
}

std::string script_path()
{
    for (auto const& asset : brinkel::embedded_assets()) {
        if (asset.path.ends_with(".js"))
            return std::string(asset.path);
    }
    std::abort();
}

httplib::Headers accepting(benchmark::State const& state)
{
    return state.range(0) != 0 ? httplib::Headers{{"Accept-Encoding", "gzip, deflate, br, zstd"}} : httplib::Headers{};
}

// Arg 1: the client accepts br, as every browser does; 0: it does not.
void loopback_script_asset(benchmark::State& state)
{
    auto& shell = running_shell();
    std::string const path = script_path();
    std::size_t received = 0;
    for (auto _ : state) {
        httplib::Client client("127.0.0.1", shell.port());
        client.set_decompress(false);
        auto answer = client.Get(path, accepting(state));
        if (!answer || answer->status != 200) {
            state.SkipWithError("the script did not arrive");
            break;
        }
        received = answer->body.size();
    }
    state.counters["bytes"] = static_cast<double>(received);
}

void loopback_ipc_list_answer(benchmark::State& state)
{
    auto& shell = running_shell();
    httplib::Headers headers = accepting(state);
    headers.emplace("Authorization", "Bearer " + shell.token());
    std::size_t received = 0;
    for (auto _ : state) {
        httplib::Client client("127.0.0.1", shell.port());
        client.set_decompress(false);
        auto answer = client.Post("/ipc", headers, R"({"cmd":"list_pull_requests","args":{},"window":"main"})",
                                  "application/json");
        if (!answer || answer->status != 200) {
            state.SkipWithError("the call did not answer");
            break;
        }
        received = answer->body.size();
    }
    state.counters["bytes"] = static_cast<double>(received);
}

} // namespace

BENCHMARK(loopback_script_asset)->ArgName("br")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(loopback_ipc_list_answer)->ArgName("br")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
