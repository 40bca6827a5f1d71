// Service text that once cost the square of its size, beside plain input of the same size: a
// build log line of the largest preview body made of one redaction rule's matches, and a
// file diff of a few lines against a long file.

#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "domain/file_line_diff.hpp"
#include "infrastructure/ado/builds/log_redaction.hpp"

namespace {

constexpr std::size_t log_line_bytes = 65'536;
constexpr std::size_t long_file_lines = 262'144;

std::string line_of(std::string_view unit)
{
    std::string line;
    while (line.size() + unit.size() <= log_line_bytes)
        line += unit;
    return line;
}

void redact(benchmark::State& state, std::string_view unit)
{
    std::string const line = line_of(unit);
    if (line.size() + unit.size() <= log_line_bytes || line.find(unit) != 0) {
        state.SkipWithError("the line is not of the size or kind named");
        return;
    }
    std::size_t looked_at = 0;
    bool const redacted = brinkel::ado::redact_log_line(line, &looked_at).redacted;
    for (auto _ : state)
        benchmark::DoNotOptimize(brinkel::ado::redact_log_line(line));
    state.counters["line_bytes"] = static_cast<double>(line.size());
    state.counters["bytes_looked_at"] = static_cast<double>(looked_at);
    state.counters["redacted"] = redacted ? 1 : 0;
}

void log_redaction_plain_words(benchmark::State& state) { redact(state, "build step "); }
void log_redaction_key_words(benchmark::State& state) { redact(state, "sig "); }
void log_redaction_key_values(benchmark::State& state) { redact(state, "sig=x "); }
void log_redaction_bearer_words(benchmark::State& state) { redact(state, "bearer "); }
void log_redaction_user_information(benchmark::State& state) { redact(state, "a://x@ "); }

// One old line against a long new file: at its end (the walk back crosses the whole table),
// or at its start (a common first line, then additions: the plain case).
void diff(benchmark::State& state, bool at_end)
{
    std::string const old_text = "kept\n";
    std::string new_text(long_file_lines, '\n');
    if (at_end)
        new_text += old_text;
    else
        new_text.insert(0, old_text);
    brinkel::DiffCost cost;
    auto const hunks = brinkel::diff_file_lines(old_text, new_text, cost).hunks.size();
    if (hunks == 0) {
        state.SkipWithError("the files did not differ");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(brinkel::diff_file_lines(old_text, new_text));
    state.counters["new_lines"] = static_cast<double>(long_file_lines + 1);
    state.counters["table_words"] = static_cast<double>(cost.table_words);
    state.counters["walk_steps"] = static_cast<double>(cost.walk_steps);
}

void file_diff_one_line_found_at_the_end(benchmark::State& state) { diff(state, true); }
void file_diff_one_line_found_at_the_start(benchmark::State& state) { diff(state, false); }

} // namespace

BENCHMARK(log_redaction_plain_words)->Unit(benchmark::kMillisecond);
BENCHMARK(log_redaction_key_words)->Unit(benchmark::kMillisecond);
BENCHMARK(log_redaction_key_values)->Unit(benchmark::kMillisecond);
BENCHMARK(log_redaction_bearer_words)->Unit(benchmark::kMillisecond);
BENCHMARK(log_redaction_user_information)->Unit(benchmark::kMillisecond);
BENCHMARK(file_diff_one_line_found_at_the_end)->Unit(benchmark::kMillisecond);
BENCHMARK(file_diff_one_line_found_at_the_start)->Unit(benchmark::kMillisecond);
