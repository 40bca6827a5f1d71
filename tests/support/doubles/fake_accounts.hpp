#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/account_repository.hpp"

namespace brinkel::testing {

// An account repository that answers from its fields and records what it was asked.
// Its calls may come from several threads; a test sets the fields before them.
class FakeAccounts final : public AccountRepository {
public:
    Result<std::optional<Account>> get_account() override;
    Result<Account> start_pkce_login(std::optional<std::string> tenant) override;
    void cancel_pkce_login() override;
    Result<Account> login_with_pat(std::string_view org, std::string_view pat) override;
    Result<std::vector<Organization>> list_organizations() override;
    Result<std::vector<OrganizationProject>> list_projects(std::string_view org) override;
    Status logout(std::optional<std::string_view> org) override;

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
    Status logout_result;
    std::vector<std::optional<std::string>> logouts; // the organisation of each sign-out
};

} // namespace brinkel::testing
