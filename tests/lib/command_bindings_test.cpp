#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/commands/args/argument_list.hpp"
#include "application/commands/args/pull_request_command_args.hpp"
#include "application/usecase/app_state.hpp"
#include "lib/command_catalog.hpp"

namespace brinkel {
namespace {

// Bodies are run with a probing call: their first argument read records the keys and fails,
// so the states below are never used, only present.
struct ProbeStates {
    AppState app_state;
    alignas(std::max_align_t) std::byte polling_state[256]{};
    alignas(std::max_align_t) std::byte app[256]{};

    CommandContext context()
    {
        return CommandContext{&app_state, reinterpret_cast<PollingState*>(polling_state), reinterpret_cast<AppHandle*>(app)};
    }
};

std::optional<std::vector<std::string>> probe_keys(CommandBinding const& binding)
{
    ProbeStates states;
    CommandContext const context = states.context();
    ArgumentProbe probe;
    CommandCall const call{CommandArgs(std::string(binding.name), probe), "main", context};
    auto outcome = binding.body(call);
    if (outcome || !outcome.error().is_refusal())
        return std::nullopt; // the body went past its arguments
    return probe.keys;
}

std::vector<std::string> catalogue_keys(CommandRow const& row)
{
    return {row.keys.begin(), row.keys.end()};
}

TEST(CommandBindings, EveryBuiltBodyReadsItsRowsKeysInOrder)
{
    auto const bindings = built_command_bindings();
    std::vector<std::string_view> seen;
    for (auto const& binding : bindings) {
        SCOPED_TRACE(std::string(binding.name));
        ASSERT_NE(binding.body, nullptr);
        CommandRow const* row = find_command_row(binding.name);
        ASSERT_NE(row, nullptr) << "not a catalogue command";
        EXPECT_EQ(row->body, binding.body);
        for (auto name : seen)
            EXPECT_NE(name, binding.name) << "registered twice";
        seen.push_back(binding.name);
        // A body without arguments does its work at once; it cannot be probed without its services.
        if (row->keys.empty())
            continue;
        EXPECT_EQ(probe_keys(binding), catalogue_keys(*row));
    }
}

// The probe itself: a body reading an argument list reports every key of the list, one
// reading keys directly reports the key it stopped at, and neither gets past its reads.
CommandOutcome diff_body(CommandCall const& call)
{
    auto args = TRY(read_command_args<PullRequestDiffArgs>(call.args));
    return std::string(args.path);
}

CommandOutcome direct_read_body(CommandCall const& call)
{
    auto org = TRY(call.args.required<std::string>("org"));
    auto pat = TRY(call.args.required<std::string>("pat"));
    return org + pat;
}

TEST(CommandBindings, ProbeReportsTheKeysABodyReads)
{
    struct Row {
        CommandBinding binding;
        std::vector<std::string> keys;
    };
    Row const rows[] = {
        {{"get_pull_request_diff", &diff_body}, {"org", "repoId", "prId", "path"}},
        {{"login_with_pat", &direct_read_body}, {"org"}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.binding.name));
        EXPECT_EQ(probe_keys(row.binding), row.keys);
    }
    // The argument list and the catalogue agree for the diff command.
    EXPECT_EQ(probe_keys(rows[0].binding), catalogue_keys(*find_command_row("get_pull_request_diff")));
}

} // namespace
} // namespace brinkel
