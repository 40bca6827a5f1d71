#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "domain/account_repository.hpp"
#include "infrastructure/ado/client.hpp"
#include "infrastructure/ado/profile_records.hpp"
#include "infrastructure/ado/signed_in_user.hpp"
#include "infrastructure/auth/entra_pkce/pkce_login.hpp"
#include "infrastructure/session/auth_session_manager.hpp"

namespace brinkel::session {

// The AccountRepository over the profile, accounts and organisation services. It drives
// the session manager's sign-in and sign-out steps and remembers the signed-in account
// (in memory only), so later questions about it are answered without a request.
class AdoAccountRepository final : public AccountRepository {
public:
    // Every profile it reads leaves the user's id in `user_id`, for the lists of the same sign-in.
    AdoAccountRepository(ado::AdoClientConfig client, std::shared_ptr<AuthSessionManager> auth,
                         auth::PkceLoginEnvironment pkce_environment = auth::default_pkce_login_environment(),
                         std::shared_ptr<ado::SignedInUserId> user_id = std::make_shared<ado::SignedInUserId>());

    Result<std::optional<Account>> get_account() override;
    Result<Account> start_pkce_login(std::optional<std::string> tenant) override;
    void cancel_pkce_login() override;
    Result<Account> login_with_pat(std::string_view org, std::string_view pat) override;
    Result<std::vector<Organization>> list_organizations() override;
    Result<std::vector<OrganizationProject>> list_projects(std::string_view org) override;
    Status logout(std::optional<std::string_view> org) override;

private:
    Result<ado::ProfileResponse> fetch_profile(std::optional<std::string_view> organization);
    void remember_user_id(std::uint64_t generation, ado::ProfileResponse const& profile);
    Result<Account> list_accounts_for_member(AuthMethod auth_method);
    Status run_pkce_login(std::optional<std::string> const& tenant, auth::CancelReceiver const& cancel);
    Account store_signed_in_account(Account account);
    std::optional<Account> remembered_account() const;
    // Where the sign-in is held is asked anew on every answer: a later sign-in may change it.
    Account marked(Account account) const;
    Result<Account> store_account_of_generation(Account account, std::uint64_t generation);

    ado::AdoClientConfig client_;
    std::shared_ptr<AuthSessionManager> auth_;
    auth::PkceLoginEnvironment pkce_environment_;
    std::shared_ptr<ado::SignedInUserId> user_id_;

    mutable std::shared_mutex account_mutex_;
    std::optional<Account> signed_in_account_;
    // Held while an account is built: a read that comes meanwhile takes that one's answer.
    std::mutex build_mutex_;
};

} // namespace brinkel::session
