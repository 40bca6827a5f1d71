#include "infrastructure/session/ado_account_repository.hpp"

#include <mutex>
#include <utility>

#include "domain/white_space.hpp"
#include "infrastructure/ado/account_records.hpp"
#include "infrastructure/auth/entra_pkce/entra_config.hpp"
#include "infrastructure/auth/entra_pkce/pending_login.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "infrastructure/session/account_requests.hpp"
#include "infrastructure/session/auth_headers.hpp"
#include "infrastructure/session/pat_organization.hpp"
#include "support/diagnostics.hpp"
#include "support/json/parse_response_body.hpp"

namespace brinkel::session {
namespace {

AppError pat_invalid()
{
    return AppError(AppErrorKind::auth_pat_invalid);
}

Account account_of_profile(ado::ProfileResponse const& profile, AuthMethod method, std::vector<Organization> orgs)
{
    return {
        .id = profile.id,
        .display_name = profile_display_name(profile),
        .auth_method = method,
        .organizations = std::move(orgs),
        .offline = false,
    };
}

} // namespace

AdoAccountRepository::AdoAccountRepository(ado::AdoClientConfig client, std::shared_ptr<AuthSessionManager> auth,
                                           auth::PkceLoginEnvironment pkce_environment,
                                           std::shared_ptr<ado::SignedInUserId> user_id)
    : client_(std::move(client)), auth_(std::move(auth)), pkce_environment_(std::move(pkce_environment)),
      user_id_(std::move(user_id))
{
}

Result<ado::ProfileResponse> AdoAccountRepository::fetch_profile(std::optional<std::string_view> organization)
{
    std::uint64_t const generation = auth_->session_generation();
    auto header = TRY(auth_->auth_authorization_header(organization));
    auto const response = TRY(ado::ado_send_with_retry(client_, account_get_request(profile_me_url(), std::move(header))));
    auto profile = TRY(json::parse_response_body<ado::ProfileResponse>(response.body));
    remember_user_id(generation, profile);
    return profile;
}

// Only under the generation the profile was asked in: one read across a sign-out or another
// sign-in describes a user who may no longer be the signed-in one.
void AdoAccountRepository::remember_user_id(std::uint64_t generation, ado::ProfileResponse const& profile)
{
    auto id = ado::user_id_of_profile(profile);
    if (id && auth_->session_generation() == generation)
        user_id_->remember(generation, std::move(*id));
}

Result<Account> AdoAccountRepository::list_accounts_for_member(AuthMethod auth_method)
{
    auto const profile = TRY(fetch_profile(std::nullopt));
    std::string const& member_id = profile.public_alias ? *profile.public_alias : profile.id;
    auto header = TRY(auth_->auth_authorization_header(std::nullopt));
    auto const response
        = TRY(ado::ado_send_with_retry(client_, account_get_request(member_accounts_url(member_id), std::move(header))));
    auto const accounts = TRY(json::parse_response_body<ado::AccountListResponse>(response.body));
    std::vector<Organization> organizations;
    organizations.reserve(accounts.value.size());
    for (auto const& entry : accounts.value) {
        Organization organization = organization_from_name(entry.account_name);
        organization.id = entry.account_id;
        if (entry.account_uri)
            organization.url = *entry.account_uri;
        organizations.push_back(std::move(organization));
    }
    return account_of_profile(profile, auth_method, std::move(organizations));
}

Account AdoAccountRepository::store_signed_in_account(Account account)
{
    {
        std::unique_lock lock(account_mutex_);
        signed_in_account_ = account;
    }
    return marked(std::move(account));
}

Account AdoAccountRepository::marked(Account account) const
{
    account.session_only = auth_->auth_held_for_session_only();
    return account;
}

Status AdoAccountRepository::run_pkce_login(std::optional<std::string> const& tenant,
                                            auth::CancelReceiver const& cancel)
{
    auto const config = TRY(auth::load_entra_config(tenant));
    auto const tokens = TRY(auth::run_pkce_loopback_login(auth_->pkce_services(), config, cancel,
                                                          auth::pkce_login_time_limit, pkce_environment_));
    return auth_->auth_complete_entra_sign_in(config.tenant, tokens);
}

Result<Account> AdoAccountRepository::start_pkce_login(std::optional<std::string> tenant)
{
    // The guard releases the slot however this ends, the account load included.
    auto guard = TRY(auth::begin_pending_login(auth_->pending_login()));
    auto const signed_in = run_pkce_login(tenant, guard.cancel_receiver());
    if (!signed_in) {
        // The variant's code only: its text could carry what the identity platform said.
        diag_info(auth_target, "PKCE 로그인 종료", {{"category", app_error_code(signed_in.error())}});
        return std::unexpected(signed_in.error());
    }
    diag_info(auth_target, "PKCE 로그인 성공");
    auto account = TRY(list_accounts_for_member(AuthMethod::entra_pkce));
    return store_signed_in_account(std::move(account));
}

void AdoAccountRepository::cancel_pkce_login()
{
    auth::cancel_pending_login(*auth_->pending_login());
}

Result<Account> AdoAccountRepository::login_with_pat(std::string_view org, std::string_view pat)
{
    std::string_view const organization = trim_white_space(org);
    if (!is_acceptable_pat_organization(organization))
        return std::unexpected(pat_invalid());
    std::string_view const token = trim_white_space(pat);
    if (token.empty())
        return std::unexpected(pat_invalid());

    // The probe goes out once, without the retry of other reads: a refused token must not
    // be sent again and again.
    auto probe = account_get_request(profile_me_url(), basic_auth_header(token));
    auto response = TRY(auth_->transport()->send(std::move(probe)));
    auto const body = TRY(ado::map_profile_status(response.status, std::move(response.body)));

    TRY(auth_->auth_sign_in_with_pat(organization, token));
    // The sign-in just raised the generation; the probe answered for the token it stored.
    std::uint64_t const generation = auth_->session_generation();

    auto profile = json::read_record<ado::ProfileResponse>(body);
    if (!profile)
        return std::unexpected(AppError::mapping_failed("profile: " + profile.error().display()));
    remember_user_id(generation, *profile);
    return store_signed_in_account(account_of_profile(*profile, AuthMethod::pat, {organization_from_name(organization)}));
}

std::optional<Account> AdoAccountRepository::remembered_account() const
{
    std::shared_lock lock(account_mutex_);
    return signed_in_account_;
}

Result<std::optional<Account>> AdoAccountRepository::get_account()
{
    if (auto remembered = remembered_account())
        return marked(std::move(*remembered));
    // The start reads the account before the page asks for it; the page's read, and any other
    // that comes while one is out, waits for that answer instead of asking the service again.
    std::lock_guard building(build_mutex_);
    if (auto remembered = remembered_account())
        return marked(std::move(*remembered));
    // Taken before anything is read, so that an account built under a sign-in that ends
    // meanwhile is never remembered.
    std::uint64_t const generation = auth_->session_generation();
    auto const method = TRY(auth_->auth_current_method());
    if (!method)
        return std::nullopt;
    if (*method == AuthMethod::pat) {
        auto const organizations = TRY(auth_->auth_pat_organizations());
        if (organizations.empty())
            return std::nullopt;
        auto const profile = TRY(fetch_profile(organizations.front()));
        std::vector<Organization> listed;
        listed.reserve(organizations.size());
        for (auto const& name : organizations)
            listed.push_back(organization_from_name(name));
        return TRY(store_account_of_generation(account_of_profile(profile, AuthMethod::pat, std::move(listed)), generation));
    }
    auto account = TRY(list_accounts_for_member(*method));
    return TRY(store_account_of_generation(std::move(account), generation));
}

Result<Account> AdoAccountRepository::store_account_of_generation(Account account, std::uint64_t generation)
{
    // Checked under the account's lock: a sign-out raises the generation before it clears the
    // account under the same lock, so either it clears this account or this check refuses it.
    {
        std::unique_lock lock(account_mutex_);
        TRY(auth_->auth_check_session_generation(generation));
        signed_in_account_ = account;
    }
    return marked(std::move(account));
}

Status AdoAccountRepository::logout(std::optional<std::string_view> org)
{
    TRY(auth_->auth_sign_out(org));
    // Also when a sign-in remains: the account names the organisation just left, or only the
    // one signed in last, so the next read builds it again from the sign-ins that remain.
    std::unique_lock lock(account_mutex_);
    signed_in_account_.reset();
    return {};
}

Result<std::vector<Organization>> AdoAccountRepository::list_organizations()
{
    auto const account = TRY(AdoAccountRepository::get_account());
    if (!account)
        return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    return account->organizations;
}

Result<std::vector<OrganizationProject>> AdoAccountRepository::list_projects(std::string_view org)
{
    auto header = TRY(auth_->auth_authorization_header(org));
    auto const response
        = TRY(ado::ado_send_with_retry(client_, account_get_request(organization_projects_url(org), std::move(header))));
    auto const projects = TRY(json::parse_response_body<ado::ProjectListResponse>(response.body));
    std::vector<OrganizationProject> listed;
    listed.reserve(projects.value.size());
    for (auto const& entry : projects.value)
        listed.push_back({.id = entry.id, .name = entry.name, .org_name = std::string(org)});
    return listed;
}

} // namespace brinkel::session
