/*
 * Answers each account call from preset fields and notes its arguments or counts it, all under one
 * mutex. What is recorded does not depend on the answer, so failed attempts are kept too.
 */
#include "tests/support/doubles/fake_accounts.hpp"

namespace brinkel::testing {

Result<std::optional<Account>> FakeAccounts::get_account()
{
    std::lock_guard lock(mutex);
    ++get_account_calls;
    // With two answers queued, the first two calls take them in order and the third falls back to
    // account.
    if (!account_answers.empty()) {
        // Copied before the pop, which destroys the element that front() refers to.
        auto answer = account_answers.front();
        account_answers.pop_front();
        return answer;
    }
    return account;
}

Result<Account> FakeAccounts::start_pkce_login(std::optional<std::string> tenant)
{
    std::lock_guard lock(mutex);
    tenants.push_back(std::move(tenant));
    return sign_in_result;
}

void FakeAccounts::cancel_pkce_login()
{
    std::lock_guard lock(mutex);
    ++cancels;
}

Result<Account> FakeAccounts::login_with_pat(std::string_view org, std::string_view pat)
{
    std::lock_guard lock(mutex);
    // Stores owned strings, as the viewed text may be gone when the test looks.
    pat_logins.emplace_back(std::string(org), std::string(pat));
    return sign_in_result;
}

Result<std::vector<Organization>> FakeAccounts::list_organizations()
{
    std::lock_guard lock(mutex);
    return organizations;
}

Result<std::vector<OrganizationProject>> FakeAccounts::list_projects(std::string_view org)
{
    std::lock_guard lock(mutex);
    project_requests.emplace_back(org);
    return projects;
}

Status FakeAccounts::logout(std::optional<std::string_view> org)
{
    std::lock_guard lock(mutex);
    // A sign-out without an organisation is kept as nullopt, distinct from one with an empty name.
    logouts.push_back(org ? std::optional<std::string>(*org) : std::nullopt);
    return logout_result;
}

} // namespace brinkel::testing
