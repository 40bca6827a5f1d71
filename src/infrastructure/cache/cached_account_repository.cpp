#include "infrastructure/cache/cached_account_repository.hpp"

#include <utility>

#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/cached_record_codecs.hpp"
#include "infrastructure/cache/project_rows.hpp"
#include "infrastructure/cache/read_through.hpp"

namespace brinkel::cache {

std::string org_projects_key(std::string_view organization)
{
    return std::string(org_projects_key_prefix) + std::string(organization);
}

std::optional<std::string> encode_project_list(std::span<OrganizationProject const> projects)
{
    return encode_row_list<ProjectRec>(projects, [](OrganizationProject const& project) {
        return ProjectRec{.id = project.id, .name = project.name, .org_name = project.org_name};
    });
}

std::optional<std::vector<OrganizationProject>> decode_project_list(std::string_view payload)
{
    return decode_row_list<ProjectRec>(payload, [](ProjectRec&& row) {
        return OrganizationProject{.id = std::move(row.id), .name = std::move(row.name), .org_name = std::move(row.org_name)};
    });
}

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
        *cache_, org_projects_key(org), org, [&] { return inner_->list_projects(org); },
        [](std::string_view payload) { return decode_project_list(payload); },
        [](std::vector<OrganizationProject> const& projects) { return encode_project_list(projects); });
}

Status CachedAccountRepository::logout(std::optional<std::string_view> org)
{
    TRY(inner_->logout(org));
    if (!org) {
        TRY(cache_->remove_cache_files());
        cache_->set_stale(false);
        return {};
    }
    forget_organization(*org);
    return {};
}

void CachedAccountRepository::forget_organization(std::string_view org)
{
    std::string const scoped = std::string(org) + ":";
    // The families other caches write under the organisation's name; a failed deletion
    // degrades the cache inside the manager and the rest still run.
    for (std::string_view const family : {"pipeline:list:", "build:runs:", "pr:list:", "pr:detail:", "pr:detail:v2:"})
        cache_->invalidate_prefix(std::string(family) + scoped);
    cache_->invalidate_prefix(pr_viewed_org_prefix(org));
    cache_->invalidate_prefix("build:list:" + scoped);
    cache_->invalidate_key(org_projects_key(org));
}

} // namespace brinkel::cache
