#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "domain/account_repository.hpp"
#include "support/result.hpp"

namespace brinkel {

// The sign-in use cases pass their arguments to the account repository untouched: the
// repository trims and judges them.
Result<Account> start_pkce_login(AccountRepository& accounts, std::optional<std::string> tenant);
void cancel_pkce_login(AccountRepository& accounts);
Result<Account> login_with_pat(AccountRepository& accounts, std::string_view org, std::string_view pat);
// Who is signed in, if anyone; also what other areas ask to learn the user's id.
Result<std::optional<Account>> current_account(CurrentAccountReader& accounts);
// The signed-in account's id; nobody signed in is ADO_UNAUTHORIZED.
Result<std::string> signed_in_account_id(CurrentAccountReader& accounts);

} // namespace brinkel
