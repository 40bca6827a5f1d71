/*
 * Puts the cache in front of an inner account repository, so that a start without network can
 * still show who is signed in. Each successful account answer or sign-in leaves one persistent
 * copy, and when the inner repository reports network_offline that copy answers for the account
 * and its organisations. Project lists take a different path, through read_through and a row per
 * organisation. Signing out drops the copy and then either one organisation's rows or the whole
 * cache.
 */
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

namespace {

bool is_offline(AppError const& error) { return error.kind() == AppErrorKind::network_offline; }

} // namespace

void CachedAccountRepository::keep_account(std::optional<Account> account)
{
    std::lock_guard lock(kept_mutex_);
    // The copy says who signed in; where that sign-in is held belongs to this run alone.
    session_only_ = account && account->session_only;
    if (account)
        account->session_only = false;
    // Compared only after session_only is cleared, so that flag alone never causes a write. An
    // unchanged account, or none when none is kept, ends here.
    auto const kept = read_kept_account();
    if (kept == account)
        return;
    if (!account) {
        cache_->invalidate_key(SignedInAccountFamily::key());
        return;
    }
    // The result is ignored on purpose: a sign-in stands even when its copy could not be stored.
    if (auto payload = SignedInAccountFamily::encode(*account))
        (void)cache_->put_persistent(SignedInAccountFamily::key(), SignedInAccountFamily::org_column, std::move(*payload));
}

std::optional<Account> CachedAccountRepository::kept_account()
{
    std::lock_guard lock(kept_mutex_);
    return read_kept_account();
}

// Takes no lock itself, because keep_account calls it with kept_mutex_ already held.
std::optional<Account> CachedAccountRepository::read_kept_account()
{
    auto const entry = cache_->get(SignedInAccountFamily::key());
    if (!entry)
        return std::nullopt;
    return SignedInAccountFamily::decode(entry->payload);
}

// Without network the inner repository can only fail where a sign-in is stored, so the
// copy stands in for that sign-in; any other failure (a refused token) still reaches the user.
Result<std::optional<Account>> CachedAccountRepository::get_account()
{
    auto answered = inner_->get_account();
    if (answered) {
        keep_account(*answered);
        return answered;
    }
    if (!is_offline(answered.error()))
        return answered;
    auto kept = kept_account();
    if (!kept)
        return answered;
    // Marks the answer as coming from the copy; session_only was stripped before storing and is
    // put back from this run's value.
    kept->offline = true;
    kept->session_only = session_only_;
    return std::optional<Account>(std::move(*kept));
}

Result<Account> CachedAccountRepository::start_pkce_login(std::optional<std::string> tenant)
{
    auto signed_in = inner_->start_pkce_login(std::move(tenant));
    if (signed_in)
        keep_account(*signed_in);
    return signed_in;
}

void CachedAccountRepository::cancel_pkce_login()
{
    inner_->cancel_pkce_login();
}

Result<Account> CachedAccountRepository::login_with_pat(std::string_view org, std::string_view pat)
{
    auto signed_in = inner_->login_with_pat(org, pat);
    if (signed_in)
        keep_account(*signed_in);
    return signed_in;
}

Result<std::vector<Organization>> CachedAccountRepository::list_organizations()
{
    auto listed = inner_->list_organizations();
    if (listed || !is_offline(listed.error()))
        return listed;
    // These organisations are as old as the last kept account, since a successful listing is not
    // written back.
    if (auto kept = kept_account())
        return std::move(kept->organizations);
    return listed;
}

Result<std::vector<OrganizationProject>> CachedAccountRepository::list_projects(std::string_view org)
{
    // The key holds the name exactly as passed: "team" gives "org:projects:team", while "Team" has
    // a row of its own.
    return read_through(
        *cache_, OrgProjectsFamily::key(org), org, [&] { return inner_->list_projects(org); },
        [](std::string_view payload) { return OrgProjectsFamily::decode(payload); },
        [](std::vector<OrganizationProject> const& projects) { return OrgProjectsFamily::encode(projects); });
}

Status CachedAccountRepository::logout(std::optional<std::string_view> org)
{
    // Goes first, so a failed sign-out returns with the copy and the cached rows untouched.
    TRY(inner_->logout(org));
    // The next answer keeps the copy again if a sign-in remains.
    keep_account(std::nullopt);
    if (!org) {
        TRY(cache_->remove_cache_files());
        cache_->set_stale(false);
        return {};
    }
    forget_organization_rows(*cache_, *org);
    return {};
}

} // namespace brinkel::cache
