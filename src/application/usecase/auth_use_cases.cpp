/*
 * Thin sign-in functions over the account repository, plus one that turns the current account into
 * a bare id for callers that cannot go on without it.
 */
#include "application/usecase/auth_use_cases.hpp"

#include <utility>

namespace brinkel {

Result<Account> start_pkce_login(AccountRepository& accounts, std::optional<std::string> tenant)
{
    return accounts.start_pkce_login(std::move(tenant));
}

void cancel_pkce_login(AccountRepository& accounts)
{
    accounts.cancel_pkce_login();
}

Result<Account> login_with_pat(AccountRepository& accounts, std::string_view org, std::string_view pat)
{
    return accounts.login_with_pat(org, pat);
}

Result<std::optional<Account>> current_account(CurrentAccountReader& accounts)
{
    return accounts.get_account();
}

Result<std::string> signed_in_account_id(CurrentAccountReader& accounts)
{
    // A failed read returns here; an absent account is a success with an empty optional, so it
    // needs its own test below.
    auto account = TRY(current_account(accounts));
    if (!account)
        return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    // The id is a member, not a local variable, so without std::move it would be copied.
    return std::move(account->id);
}

} // namespace brinkel
