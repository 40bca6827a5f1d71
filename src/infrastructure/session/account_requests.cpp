/*
 * Builds the addresses and requests for reading a profile, its organisations and their projects,
 * and the small records made from the answers. The hosts come from the configured service
 * endpoints at each call, and nothing is sent from here.
 */
#include "infrastructure/session/account_requests.hpp"

#include <fmt/format.h>

#include "infrastructure/ado/client.hpp"
#include "infrastructure/http/service_endpoints.hpp"

namespace brinkel::session {

std::string profile_me_url()
{
    return fmt::format("{}/_apis/profile/profiles/me?api-version={}", http::service_endpoints().profile_base,
                       ado::api_version);
}

std::string member_accounts_url(std::string_view member_id)
{
    // Encoded so that a character such as "&" in the id cannot end the parameter and begin
    // another.
    return fmt::format("{}/_apis/accounts?memberId={}&api-version={}", http::service_endpoints().profile_base,
                       ado::percent_encode_segment(member_id), ado::api_version);
}

std::string organization_projects_url(std::string_view organization)
{
    return ado::ado_api_url(ado::percent_encode_segment(organization), "_apis/projects");
}

http::HttpRequest account_get_request(std::string url, std::string authorization)
{
    return ado::ado_json_get_request(std::move(url), std::move(authorization));
}

Organization organization_from_name(std::string_view name)
{
    // The name stands in for an id when only the name is known; the member account listing
    // overwrites the id, and the url when the service gives one. Only the url is encoded, so the
    // name keeps its spelling.
    return {
        .name = std::string(name),
        .id = std::string(name),
        .url = http::service_endpoints().organization_base + ado::percent_encode_segment(name),
    };
}

std::string profile_display_name(ado::ProfileResponse const& profile)
{
    // Only an empty name falls back; one made of spaces is returned as it is.
    return profile.display_name.empty() ? profile.id : profile.display_name;
}

} // namespace brinkel::session
