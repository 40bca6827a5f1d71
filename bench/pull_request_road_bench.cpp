// A refresh of a 5,000 pull request list along the whole road the program takes: the answer
// fetched over loopback HTTP by the program's transport, read into the wire records, mapped
// to the domain records, encoded, encrypted and stored as a cache row, and written as the
// command's IPC text. Beside it the plain copy of the same answer: the bare fetch into a
// string with libcurl from the same server, which every refresh pays at least; once into a
// string that grows as the bytes arrive, once into one reserved from the announced length, as
// the program's transport does. Between repetitions each hands its freed memory back, as a
// worker of the program does when it runs out of work, so that every repetition starts from
// the pages a refresh in the program starts from.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <httplib.h>
#include <unistd.h>

#include "application/commands/pr_list_commands.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/pr_service.hpp"
#include "infrastructure/ado/pull_requests/ado_pr_repository.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "infrastructure/cache/cached_pr_repository.hpp"
#include "infrastructure/http/curl_transport.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "lib/dispatcher.hpp"
#include "pull_request_answer.hpp"
#include "support/program_allocator.hpp"
#include "support/wall_clock.hpp"
#include "tests/support/doubles/fake_accounts.hpp"
#include "tests/support/doubles/fake_authorizer.hpp"
#include "tests/support/doubles/fixed_preferences.hpp"
#include "tests/support/doubles/in_memory_secret_store.hpp"

namespace {

constexpr int list_size = 5000;

// Serves the one answer to every GET, straight from the string, with its Content-Length.
class AnswerServer {
public:
    explicit AnswerServer(std::string answer) : answer_(std::move(answer))
    {
        server_.Get(".*", [this](httplib::Request const&, httplib::Response& response) {
            ++requests_;
            response.set_content_provider(answer_.size(), "application/json; charset=utf-8",
                                          [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                              return sink.write(answer_.data() + offset, length);
                                          });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            std::abort();
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the accept loop runs would be lost and leave the loop running.
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~AnswerServer()
    {
        server_.stop();
        thread_.join();
    }

    std::string base() const { return fmt::format("http://127.0.0.1:{}/", port_); }
    std::size_t answer_bytes() const { return answer_.size(); }
    std::size_t requests() const { return requests_.load(); }

private:
    std::string answer_;
    std::atomic<std::size_t> requests_{0};
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// The program's transport with the service's address swapped for the local server's.
class LocalTransport final : public brinkel::http::HttpTransport {
public:
    LocalTransport(std::shared_ptr<brinkel::http::HttpTransport> inner, std::string base)
        : inner_(std::move(inner)), base_(std::move(base)) { }
    brinkel::Result<brinkel::http::HttpResponse> send(brinkel::http::HttpRequest request) override
    {
        std::string const& service = brinkel::http::service_endpoints().organization_base;
        if (request.url.starts_with(service))
            request.url = base_ + request.url.substr(service.size());
        return inner_->send(std::move(request));
    }

private:
    std::shared_ptr<brinkel::http::HttpTransport> inner_;
    std::string base_;
};

struct Road {
    AnswerServer server{brinkel::bench::generate_pull_request_list_answer(list_size)};
    std::filesystem::path dir;
    std::shared_ptr<brinkel::cache::CacheManager> cache;
    brinkel::AppState state;
    brinkel::CommandContext context;

    Road()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brinkel-road-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
        cache = std::make_shared<brinkel::cache::CacheManager>(
            dir / "cache.sqlite3", std::make_shared<brinkel::InMemorySecretStore>(),
            std::make_shared<brinkel::testing::FixedPreferences>(), std::make_shared<brinkel::SystemWallClock>());
        auto curl = brinkel::http::CurlTransport::create({.user_agent = "brinkel-bench"});
        if (!curl)
            std::abort();
        auto transport = std::make_shared<LocalTransport>(*curl, server.base());
        auto ado = std::make_shared<brinkel::ado::AdoPrRepository>(
            brinkel::ado::AdoClientConfig{transport, nullptr, 0}, std::make_shared<brinkel::testing::FakeAuthorizer>());
        auto accounts = std::make_shared<brinkel::testing::FakeAccounts>();
        brinkel::Account account;
        account.id = "u-bench";
        account.display_name = "Bench";
        accounts->account = std::optional<brinkel::Account>(account);
        state.pr = brinkel::new_pr_service(std::make_shared<brinkel::cache::CachedPrRepository>(ado, cache), accounts, nullptr);
        context.app_state = &state;
    }

    ~Road()
    {
        state = {};
        cache.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

Road& road()
{
    static Road instance;
    return instance;
}

brinkel::CommandCall list_call(Road& r, char const* name)
{
    return brinkel::CommandCall{
        brinkel::CommandArgs(name, {{"org", "contoso"}, {"project", "Platform"}, {"filter", "all_active"}}), "main",
        r.context};
}

// Times `command` into the loopback shell's answer frame; the IPC text's size, or none after a failure.
template <class Command>
std::optional<std::size_t> time_list_command(benchmark::State& state, Road& r, char const* name, Command command)
{
    std::size_t ipc_bytes = 0;
    for (auto _ : state) {
        auto reply = brinkel::reply_of(command(list_call(r, name)));
        if (!reply.ok) {
            state.SkipWithError(reply.json.c_str());
            return std::nullopt;
        }
        std::string const text = brinkel::ipc_reply_frame(std::move(reply));
        ipc_bytes = text.size();
        benchmark::DoNotOptimize(text.data());
        state.PauseTiming();
        brinkel::release_freed_memory();
        state.ResumeTiming();
    }
    return ipc_bytes;
}

void pull_request_list_whole_road(benchmark::State& state)
{
    Road& r = road();
    auto const ipc_bytes = time_list_command(state, r, "refresh_pull_requests", brinkel::refresh_pull_requests_command);
    if (r.cache->degraded())
        state.SkipWithError("the cache degraded");
    state.counters["answer_bytes"] = static_cast<double>(r.server.answer_bytes());
    state.counters["ipc_bytes"] = static_cast<double>(ipc_bytes.value_or(0));
}

// The same list read again while its stored copy is fresh: what a page's first read of a
// list costs the back end when the start, a poll or another window has just fetched it.
void pull_request_list_stored_read(benchmark::State& state)
{
    Road& r = road();
    if (!brinkel::reply_of(brinkel::refresh_pull_requests_command(list_call(r, "refresh_pull_requests"))).ok) {
        state.SkipWithError("the list could not be fetched");
        return;
    }
    std::size_t const fetched_before = r.server.requests();
    auto const ipc_bytes = time_list_command(state, r, "list_pull_requests", brinkel::list_pull_requests_command);
    // Measured what it names only if no read went to the service.
    if (r.server.requests() != fetched_before)
        state.SkipWithError("a read went past the stored copy");
    state.counters["ipc_bytes"] = static_cast<double>(ipc_bytes.value_or(0));
}

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

std::size_t reserve_body(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* body = static_cast<std::string*>(user);
    std::string_view const line(data, size * count);
    constexpr std::string_view name = "content-length:";
    if (line.size() > name.size() && std::equal(name.begin(), name.end(), line.begin(),
                                                [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        body->reserve(std::strtoull(line.data() + name.size(), nullptr, 10));
    return size * count;
}

void plain_copy(benchmark::State& state, bool reserved)
{
    Road& r = road();
    std::string const url = r.server.base() + "contoso/Platform/_apis/git/pullrequests";
    CURL* handle = curl_easy_init();
    for (auto _ : state) {
        std::string body;
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &append_body);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, reserved ? &reserve_body : nullptr);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, reserved ? &body : nullptr);
        if (curl_easy_perform(handle) != CURLE_OK || body.size() != r.server.answer_bytes()) {
            state.SkipWithError("the bare fetch failed");
            break;
        }
        benchmark::DoNotOptimize(body.data());
        state.PauseTiming();
        body = {};
        brinkel::release_freed_memory();
        state.ResumeTiming();
    }
    curl_easy_cleanup(handle);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(r.server.answer_bytes()));
}

void pull_request_list_plain_copy(benchmark::State& state) { plain_copy(state, false); }
void pull_request_list_reserved_copy(benchmark::State& state) { plain_copy(state, true); }

} // namespace

BENCHMARK(pull_request_list_plain_copy)->Unit(benchmark::kMillisecond);
BENCHMARK(pull_request_list_reserved_copy)->Unit(benchmark::kMillisecond);
BENCHMARK(pull_request_list_whole_road)->Unit(benchmark::kMillisecond);
BENCHMARK(pull_request_list_stored_read)->Unit(benchmark::kMillisecond);
