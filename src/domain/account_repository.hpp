#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/account.hpp"
#include "domain/current_account_reader.hpp"
#include "support/result.hpp"

namespace brinkel {

// Who is signed in, how they sign in and out, and which organisations and projects they see.
// Blocking; safe to call from any worker thread.
class AccountRepository : public CurrentAccountReader {
public:
    // Waits for the browser redirect (at most the sign-in time limit) or a cancel.
    virtual Result<Account> start_pkce_login(std::optional<std::string> tenant) = 0;
    virtual void cancel_pkce_login() = 0;
    virtual Result<Account> login_with_pat(std::string_view org, std::string_view pat) = 0;
    virtual Result<std::vector<Organization>> list_organizations() = 0;
    virtual Result<std::vector<OrganizationProject>> list_projects(std::string_view org) = 0;
    // One organisation's personal-access-token sign-in, or every sign-in.
    virtual Status logout(std::optional<std::string_view> org) = 0;
};

} // namespace brinkel
