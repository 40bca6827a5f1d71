#pragma once

// A scripted account repository and the calling of one command body, for the sign-in and
// workspace command tests.

#include <deque>
#include <memory>
#include <mutex>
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

namespace brinkel::testing {

class FakeAccounts final : public AccountRepository {
public:
    Result<std::optional<Account>> get_account() override
    {
        std::lock_guard lock(mutex);
        ++get_account_calls;
        if (!account_answers.empty()) {
            auto answer = account_answers.front();
            account_answers.pop_front();
            return answer;
        }
        return account;
    }
    Result<Account> start_pkce_login(std::optional<std::string> tenant) override
    {
        std::lock_guard lock(mutex);
        tenants.push_back(std::move(tenant));
        return sign_in_result;
    }
    void cancel_pkce_login() override
    {
        std::lock_guard lock(mutex);
        ++cancels;
    }
    Result<Account> login_with_pat(std::string_view org, std::string_view pat) override
    {
        std::lock_guard lock(mutex);
        pat_logins.emplace_back(std::string(org), std::string(pat));
        return sign_in_result;
    }
    Result<std::vector<Organization>> list_organizations() override
    {
        std::lock_guard lock(mutex);
        return organizations;
    }
    Result<std::vector<OrganizationProject>> list_projects(std::string_view org) override
    {
        std::lock_guard lock(mutex);
        project_requests.emplace_back(org);
        return projects;
    }
    Status logout(std::optional<std::string_view>) override { return {}; }

    std::mutex mutex;
    Result<std::optional<Account>> account = std::optional<Account>();
    // Answered first, one per get_account call, before `account`.
    std::deque<Result<std::optional<Account>>> account_answers;
    Result<Account> sign_in_result = Account{};
    Result<std::vector<Organization>> organizations = std::vector<Organization>{};
    Result<std::vector<OrganizationProject>> projects = std::vector<OrganizationProject>{};

    int get_account_calls = 0;
    int cancels = 0;
    std::vector<std::optional<std::string>> tenants;
    std::vector<std::pair<std::string, std::string>> pat_logins;
    std::vector<std::string> project_requests;
};

inline Account dana(std::string id = "user-1")
{
    return {.id = std::move(id),
            .display_name = "Dana",
            .auth_method = AuthMethod::pat,
            .organizations = {{"contoso", "org-1", "https://dev.azure.com/contoso"}}};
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
