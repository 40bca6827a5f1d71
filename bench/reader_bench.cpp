// The record reader against two general parsers on the same answer of 1,000 pull requests.
// nlohmann builds a full value tree; simdjson builds its DOM. The engine builds the typed
// records and skips what they do not declare.

#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "infrastructure/ado/pull_request_records.hpp"
#include "pull_request_answer.hpp"

namespace brinkel::bench {

// A pull request of which nothing is declared: the reader passes over every member unread.
struct UnreadPullRequest {
    bool absent = false;
};

struct UnreadPullRequestList {
    std::vector<UnreadPullRequest> value;
};

} // namespace brinkel::bench

template <>
struct brinkel::json::RecordTraits<brinkel::bench::UnreadPullRequest> {
    static constexpr std::string_view name = "UnreadPullRequest";
    static constexpr auto fields = std::tuple{field<&brinkel::bench::UnreadPullRequest::absent>("absent", Presence::defaulted)};
};

template <>
struct brinkel::json::RecordTraits<brinkel::bench::UnreadPullRequestList> {
    static constexpr std::string_view name = "UnreadPullRequestList";
    static constexpr auto fields = std::tuple{field<&brinkel::bench::UnreadPullRequestList::value>("value", Presence::defaulted)};
};

namespace {

std::string const& answer()
{
    static std::string const text = brinkel::bench::generate_pull_request_list_answer(1000);
    return text;
}

// Reads the answer into a list of records of which all 1,000 must come out.
template <class List>
void read_into(benchmark::State& state)
{
    std::string const& text = answer();
    for (auto _ : state) {
        auto read = brinkel::json::read_record<List>(text);
        if (!read || read->value.size() != 1000)
            state.SkipWithError("the engine did not read the answer");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void reader_engine(benchmark::State& state)
{
    read_into<brinkel::ado::PullRequestListResponse>(state);
    state.counters["answer_bytes"] = static_cast<double>(answer().size());
}

// The same answer with every member of every pull request passed over: what skipping costs.
void reader_skipping_every_member(benchmark::State& state) { read_into<brinkel::bench::UnreadPullRequestList>(state); }

void reader_nlohmann(benchmark::State& state)
{
    std::string const& text = answer();
    for (auto _ : state) {
        auto tree = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void reader_simdjson(benchmark::State& state)
{
    std::string const& text = answer();
    simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element document;
        if (parser.parse(padded).get(document) != simdjson::SUCCESS)
            state.SkipWithError("simdjson did not parse the answer");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

} // namespace

BENCHMARK(reader_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(reader_skipping_every_member)->Unit(benchmark::kMillisecond);
BENCHMARK(reader_nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(reader_simdjson)->Unit(benchmark::kMillisecond);
