// The record reader against two general parsers on the same answer of 1,000 pull requests.
// nlohmann builds a full value tree; simdjson builds its DOM. The engine builds the typed
// records and skips what they do not declare.

#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "infrastructure/ado/pull_request_records.hpp"
#include "pull_request_answer.hpp"

namespace {

std::string const& answer()
{
    static std::string const text = brinkel::bench::generate_pull_request_list_answer(1000);
    return text;
}

void reader_engine(benchmark::State& state)
{
    std::string const& text = answer();
    for (auto _ : state) {
        auto read = brinkel::json::read_record<brinkel::ado::PullRequestListResponse>(text);
        if (!read || read->value.size() != 1000)
            state.SkipWithError("the engine did not read the answer");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["answer_bytes"] = static_cast<double>(text.size());
}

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
BENCHMARK(reader_nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(reader_simdjson)->Unit(benchmark::kMillisecond);
