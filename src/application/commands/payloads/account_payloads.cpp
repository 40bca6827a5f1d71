/*
 * Copies account, organisation and project records from the domain into the DTOs sent to the front
 * end. The sign-in result wraps the account mapping, which in turn maps each organisation.
 */
#include "application/commands/payloads/account_payloads.hpp"

namespace brinkel::commands {

OrganizationDto organization_dto_from_organization(Organization const& organization)
{
    // Designated initialisers must follow the declaration order of the struct, so reordering its
    // fields means reordering them here.
    return {.name = organization.name, .id = organization.id, .url = organization.url};
}

AccountDto account_dto_from_account(Account const& account)
{
    AccountDto dto{
        .id = account.id,
        .display_name = account.display_name,
        .auth_method = account.auth_method,
        .organizations = {},
        .offline = account.offline,
        .session_only = account.session_only,
    };
    // One allocation is enough, since each organisation yields exactly one DTO and their order is
    // kept.
    dto.organizations.reserve(account.organizations.size());
    for (auto const& organization : account.organizations)
        dto.organizations.push_back(organization_dto_from_organization(organization));
    return dto;
}

ProjectDto project_dto_from_project(OrganizationProject const& project)
{
    return {.id = project.id, .name = project.name, .org_name = project.org_name};
}

LoginResultDto login_result_dto_from_account(Account const& account)
{
    return {.state = "success", .account = account_dto_from_account(account)};
}

} // namespace brinkel::commands
