#pragma once

// A signed-in account and the calling of one command body, for the sign-in and workspace
// command tests.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application/commands/command_call.hpp"
#include "application/usecase/app_state.hpp"
#include "domain/account_repository.hpp"
#include "tests/support/doubles/fake_accounts.hpp"

namespace brinkel::testing {

inline Account dana(std::string id = "user-1")
{
    return {.id = std::move(id),
            .display_name = "Dana",
            .auth_method = AuthMethod::pat,
            .organizations = {{"contoso", "org-1", "https://dev.azure.com/contoso"}}};
}

// Runs the body bound to `name` in `bindings` with the arguments and the state.
inline CommandOutcome run_command(std::span<CommandBinding const> bindings, std::string_view name,
                                  nlohmann::json arguments, AppState& state)
{
    CommandContext const context{.app_state = &state, .polling_state = nullptr, .app = nullptr};
    for (auto const& binding : bindings) {
        if (binding.name == name) {
            CommandCall const call{CommandArgs(std::string(name), std::move(arguments)), "main", context};
            return binding.body(call);
        }
    }
    ADD_FAILURE() << "no command " << name;
    return std::unexpected(CommandFailure::refusal("no such command"));
}

// The CommandError code of a failed outcome, or "success"/"refusal".
inline std::string outcome_code(CommandOutcome const& outcome)
{
    if (outcome)
        return "success";
    if (auto const* error = outcome.error().error())
        return error->code;
    return "refusal";
}

} // namespace brinkel::testing
