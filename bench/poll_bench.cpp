// One poll cycle of build watching over 50 watched pipelines (the listing answered by a
// transport that repeats one answer, reading and mapping it, change detection against 50 watch
// targets, nothing changed), beside the bare reading of the same answer into its wire records:
// what the cycle costs beyond the reading every listing pays.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "infrastructure/ado/build_records.hpp"
#include "infrastructure/ado/builds/ado_build_repository.hpp"
#include "polling/poll_loop.hpp"
#include "support/json/parse_response_body.hpp"

namespace {

// Sizes both the listing and the watch targets. They count ids from 1 to this number alike, so
// each target finds its build.
constexpr int watched_pipelines = 50;

// Answers any request with status 200 and the same body, without looking at the request. Each send
// copies the body, as the next one needs it again, and that copy is part of the cycle's measured
// time.
class RepeatingTransport final : public brinkel::http::HttpTransport {
public:
    explicit RepeatingTransport(std::string body) : body_(std::move(body)) { }
    brinkel::Result<brinkel::http::HttpResponse> send(brinkel::http::HttpRequest) override
    {
        return brinkel::http::HttpResponse{200, body_, false, std::nullopt, std::nullopt};
    }

private:
    std::string body_;
};

// Authorizes at once with a constant header. The generation is 1 wherever it is reported and its
// check succeeds for any value, so the session never appears to change between cycles.
class Authorizer final : public brinkel::ado::RequestAuthorizer {
public:
    brinkel::Result<std::string> auth_authorization_header(std::optional<std::string_view>) override { return "Basic cGF0"; }
    brinkel::Result<brinkel::ado::AuthorizedRequest> auth_authorize_request(std::optional<std::string_view>) override
    {
        return brinkel::ado::AuthorizedRequest{1, "Basic cGF0"};
    }
    brinkel::Status auth_check_session_generation(std::uint64_t) const override { return {}; }
    std::uint64_t session_generation() const override { return 1; }
};

// Implements both interfaces, so that one object can be handed to the tracker as its notifier and
// as its emitter; both drop what they receive.
class Quiet final : public brinkel::BuildNotifier, public brinkel::BuildStatusEmitter {
public:
    brinkel::Status notify(brinkel::BuildNotification) override { return {}; }
    void emit(brinkel::Build const&) override { }
};

// Loads no snapshots and drops the saved ones while reporting success. The tracker thus starts
// without earlier builds, and no disk access enters the time.
class NoSnapshots final : public brinkel::BuildSnapshotStore {
public:
    brinkel::Result<std::vector<brinkel::BuildSnapshot>> load_build_snapshots() override { return std::vector<brinkel::BuildSnapshot>{}; }
    brinkel::Status save_build_snapshot(brinkel::BuildSnapshot const&) override { return {}; }
    brinkel::Status save_build_snapshots(std::span<brinkel::BuildSnapshot const>, std::span<std::uint32_t const>) override
    {
        return {};
    }
    brinkel::Status forget_build_snapshots(std::span<std::uint32_t const>) override { return {}; }
};

// Writes one completed build per pipeline: pipeline 7 gets build 9007. Every seventh has failed,
// which makes 7 of the 50 (7, 14, up to 49), so the mapping meets both results.
std::string listing()
{
    nlohmann::json value = nlohmann::json::array();
    for (int id = 1; id <= watched_pipelines; ++id)
        value.push_back({{"id", 9000 + id},
                         {"buildNumber", "20261215." + std::to_string(id)},
                         {"status", "completed"},
                         {"result", id % 7 == 0 ? "failed" : "succeeded"},
                         {"sourceBranch", "refs/heads/main"},
                         {"startTime", "2026-12-15T09:00:00.1234567Z"},
                         {"finishTime", "2026-12-15T09:04:05.7654321Z"},
                         {"definition", {{"id", id}, {"name", "pipeline-" + std::to_string(id)}}},
                         {"_links", {{"web", {{"href", "https://dev.azure.com/acme/web/_build/results?buildId=" + std::to_string(9000 + id)}}}}}});
    // A braced list of pairs that each begin with a string becomes a JSON object; dump() without
    // arguments writes it on one line.
    return nlohmann::json{{"count", watched_pipelines}, {"value", value}}.dump();
}

void BM_PollCycle(benchmark::State& state)
{
    // Passed twice to the tracker below, once for each interface it implements.
    auto quiet = std::make_shared<Quiet>();
    auto repository = std::make_shared<brinkel::ado::AdoBuildRepository>(
        brinkel::ado::AdoClientConfig{std::make_shared<RepeatingTransport>(listing()), std::make_shared<brinkel::ThreadSleeper>(), 3},
        std::make_shared<Authorizer>());
    auto registry = std::make_shared<brinkel::WatchRegistry>();
    std::vector<brinkel::WatchTargetPref> targets;
    // The ids and the branch match the listing, whose builds have definitions 1 to 50 on
    // refs/heads/main.
    for (std::uint32_t id = 1; id <= watched_pipelines; ++id)
        targets.push_back({id, "main", true, true});
    // The registry is shared with the tracker and filled before the first cycle, so that cycle
    // already sees all 50 targets.
    brinkel::replace_watch_targets(*registry, targets);
    auto watcher = brinkel::new_build_status_tracker(repository, quiet, registry, quiet, std::make_shared<NoSnapshots>());
    auto scheduler = brinkel::new_poll_scheduler(std::nullopt);
    brinkel::update_scheduler_targets(*scheduler, brinkel::SchedulerTarget{"acme", "web", std::nullopt});
    // Runs ahead of the timing, because the first cycle meets builds the tracker has not seen yet.
    // The timed cycles get the same answer again and so measure the unchanged case.
    bool busy = brinkel::run_poll_cycle(*scheduler, *watcher, false); // seeds the tracker
    for (auto _ : state) {
        // Each cycle receives what the one before returned, which carries the state from cycle to
        // cycle as a chain of polls would.
        busy = brinkel::run_poll_cycle(*scheduler, *watcher, busy);
        benchmark::DoNotOptimize(busy);
    }
}
BENCHMARK(BM_PollCycle);

void BM_PollCycleReference_BareRead(benchmark::State& state)
{
    // The same text the transport above repeats, built once outside the loop. Here it goes
    // straight to the parser, without transport, repository or tracker, so the difference between
    // the two results is the cycle's own cost.
    std::string const body = listing();
    for (auto _ : state) {
        auto read = brinkel::json::parse_response_body<brinkel::ado::BuildListResponse>(body);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_PollCycleReference_BareRead);

} // namespace
