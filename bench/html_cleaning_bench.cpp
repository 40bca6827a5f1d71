// Cleaning deeply nested work item HTML beside plain text of the same size: the nesting
// must not multiply the cost (26,000 nested <b> once took 100 times as long).

#include <string>

#include <benchmark/benchmark.h>

#include "infrastructure/ado/work_item_repo/html_cleaning.hpp"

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
    static std::string const text = [] {
        std::string out;
        while (out.size() < html_bytes)
            out += "lorem ipsum dolor sit amet ";
        out.resize(html_bytes);
        return out;
    }();
    return text;
}

void clean(benchmark::State& state, std::string const& html)
{
    for (auto _ : state) {
        auto cleaned = brinkel::ado::sanitize_work_item_html(html);
        if (cleaned.truncated || cleaned.html.empty())
            state.SkipWithError("the text was cut or lost");
        benchmark::DoNotOptimize(cleaned);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
    state.counters["input_bytes"] = static_cast<double>(html.size());
}

void html_clean_nested_bold(benchmark::State& state) { clean(state, nested_bold()); }
void html_clean_plain_text(benchmark::State& state) { clean(state, plain_text()); }

} // namespace

BENCHMARK(html_clean_nested_bold)->Unit(benchmark::kMillisecond);
BENCHMARK(html_clean_plain_text)->Unit(benchmark::kMillisecond);
