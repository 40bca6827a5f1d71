// Cleaning hostile work item HTML beside plain text of the same size: neither the nesting
// (26,000 nested <b> once took 100 times as long) nor what the tree builder makes of
// formatting elements, tables, attributes and foreign content may multiply the cost.

#include <string>

#include <benchmark/benchmark.h>

#include "infrastructure/ado/work_item_repo/html_cleaning.hpp"
#include "tests/infrastructure/ado_work_items/hostile_html.hpp"

namespace {

constexpr std::size_t html_bytes = brinkel::ado::work_item_html_limit;

// Nested <b id=N> up to the cleaning limit, then the text.
std::string const& nested_bold()
{
    static std::string const text = [] {
        std::string out;
        for (std::size_t id = 0;; ++id) {
            std::string const tag = "<b id=" + std::to_string(id) + ">";
            if (out.size() + tag.size() + 2 > html_bytes)
                break;
            out += tag;
        }
        out.append(html_bytes - 2 - out.size(), 'x');
        return out + "ok";
    }();
    return text;
}

std::string const& plain_text()
{
    static std::string const text = brinkel::testing::plain_text_at_cap();
    return text;
}

void clean(benchmark::State& state, std::string const& html, std::size_t least_tags)
{
    // What is timed is a whole input at the cap, of the kind named, cleaned to something.
    auto const counts = brinkel::ado::count_html_tree(html);
    if (html.size() != html_bytes || counts.tags < least_tags) {
        state.SkipWithError("the input is not of the size or kind named");
        return;
    }
    for (auto _ : state) {
        auto cleaned = brinkel::ado::sanitize_work_item_html(html);
        if (cleaned.truncated || cleaned.html.empty())
            state.SkipWithError("the text was cut or lost");
        benchmark::DoNotOptimize(cleaned);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
    state.counters["input_bytes"] = static_cast<double>(html.size());
    state.counters["tags"] = static_cast<double>(counts.tags);
    state.counters["nodes"] = static_cast<double>(counts.nodes);
    state.counters["depth"] = static_cast<double>(counts.depth);
    state.counters["peak_bytes"] = static_cast<double>(counts.peak_bytes);
    state.counters["cleaned_bytes"] = static_cast<double>(counts.cleaned_bytes);
}

void html_clean_nested_bold(benchmark::State& state) { clean(state, nested_bold(), 20'000); }
void html_clean_plain_text(benchmark::State& state) { clean(state, plain_text(), 0); }

void html_clean_shape(benchmark::State& state, brinkel::testing::HostileShape const& shape)
{
    clean(state, shape.make(), shape.least_tags);
}

[[maybe_unused]] bool const shapes_registered = [] {
    for (auto const& shape : brinkel::testing::hostile_html_shapes())
        benchmark::RegisterBenchmark((std::string("html_clean_shape/") + shape.name).c_str(), html_clean_shape, shape)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK(html_clean_nested_bold)->Unit(benchmark::kMillisecond);
BENCHMARK(html_clean_plain_text)->Unit(benchmark::kMillisecond);
