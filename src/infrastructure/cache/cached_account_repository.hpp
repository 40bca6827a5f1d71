#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/account_repository.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "infrastructure/cache/project_codecs.hpp"

namespace brinkel::cache {

// The account repository every service uses: project lists are read through the cache for
// a day (a stored copy of any age stands in while offline), and a sign-out takes the
// organisation's cached data, or the whole cache, with it. The signed-in account is kept
// encrypted in the cache, so that a start that finds the network gone still answers the
// stored sign-in's account (marked offline) instead of looking signed out. Everything else
// is forwarded.
class CachedAccountRepository final : public AccountRepository {
public:
    CachedAccountRepository(std::shared_ptr<AccountRepository> inner, std::shared_ptr<CacheManager> cache);

    Result<std::optional<Account>> get_account() override;
    Result<Account> start_pkce_login(std::optional<std::string> tenant) override;
    void cancel_pkce_login() override;
    Result<Account> login_with_pat(std::string_view org, std::string_view pat) override;
    Result<std::vector<Organization>> list_organizations() override;
    Result<std::vector<OrganizationProject>> list_projects(std::string_view org) override;
    Status logout(std::optional<std::string_view> org) override;

private:
    // Keeps (or, with none, forgets) the copy; an equal copy is not rewritten.
    void keep_account(std::optional<Account> account);
    std::optional<Account> kept_account();
    std::optional<Account> read_kept_account();

    std::shared_ptr<AccountRepository> inner_;
    std::shared_ptr<CacheManager> cache_;
    std::mutex kept_mutex_; // orders the copy's read and write; held only around cache calls
    std::atomic<bool> session_only_{false}; // the mark of the latest answered account
};

} // namespace brinkel::cache
