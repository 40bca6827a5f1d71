#include "infrastructure/cache/cached_account_repository.hpp"

#include <utility>

#include "infrastructure/cache/cache_invalidation.hpp"
#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/read_through.hpp"

namespace brinkel::cache {

CachedAccountRepository::CachedAccountRepository(std::shared_ptr<AccountRepository> inner,
                                                 std::shared_ptr<CacheManager> cache)
    : inner_(std::move(inner)), cache_(std::move(cache))
{
}

Result<std::optional<Account>> CachedAccountRepository::get_account()
{
    return inner_->get_account();
}

Result<Account> CachedAccountRepository::start_pkce_login(std::optional<std::string> tenant)
{
    return inner_->start_pkce_login(std::move(tenant));
}

void CachedAccountRepository::cancel_pkce_login()
{
    inner_->cancel_pkce_login();
}

Result<Account> CachedAccountRepository::login_with_pat(std::string_view org, std::string_view pat)
{
    return inner_->login_with_pat(org, pat);
}

Result<std::vector<Organization>> CachedAccountRepository::list_organizations()
{
    return inner_->list_organizations();
}

Result<std::vector<OrganizationProject>> CachedAccountRepository::list_projects(std::string_view org)
{
    return read_through(
        *cache_, OrgProjectsFamily::key(org), org, [&] { return inner_->list_projects(org); },
        [](std::string_view payload) { return OrgProjectsFamily::decode(payload); },
        [](std::vector<OrganizationProject> const& projects) { return OrgProjectsFamily::encode(projects); });
}

Status CachedAccountRepository::logout(std::optional<std::string_view> org)
{
    TRY(inner_->logout(org));
    if (!org) {
        TRY(cache_->remove_cache_files());
        cache_->set_stale(false);
        return {};
    }
    forget_organization_rows(*cache_, *org);
    return {};
}

} // namespace brinkel::cache
