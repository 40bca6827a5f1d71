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
#include "lib/command_catalog.hpp"
#include "domain/account_repository.hpp"
#include "tests/support/doubles/fake_accounts.hpp"

namespace brinkel::testing {

inline Account dana(std::string id = "user-1")
{
    return {.id = std::move(id),
            .display_name = "Dana",
            .auth_method = AuthMethod::pat,
            .organizations = {{"contoso", "org-1", "https://dev.azure.com/contoso"}},
            .offline = false};
}

// Runs the body of the catalogue row `name` with the arguments and the context.
inline CommandOutcome run_command(std::string_view name, nlohmann::json arguments, CommandContext const& context)
{
    CommandRow const* row = find_command_row(name);
    if (row == nullptr || row->body == nullptr) {
        ADD_FAILURE() << "no built command " << name;
        return std::unexpected(CommandFailure::refusal("no such command"));
    }
    CommandCall const call{CommandArgs(std::string(name), std::move(arguments)), "main", context};
    return row->body(call);
}

// The same with only the application state managed.
inline CommandOutcome run_command(std::string_view name, nlohmann::json arguments, AppState& state)
{
    CommandContext const context{.app_state = &state, .polling_state = nullptr, .app = nullptr};
    return run_command(name, std::move(arguments), context);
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
