#pragma once

#include <string>
#include <string_view>

#include "domain/account.hpp"
#include "infrastructure/ado/profile_records.hpp"
#include "infrastructure/http/http_request.hpp"

namespace brinkel::session {

// Everything a user or a service hands us goes into these addresses percent-encoded.
std::string profile_me_url();
std::string member_accounts_url(std::string_view member_id);
std::string organization_projects_url(std::string_view organization);

// GET with "Accept: application/json" and the given Authorization value.
http::HttpRequest account_get_request(std::string url, std::string authorization);

// {name, id = name, url = the organisation service base and the encoded name}.
Organization organization_from_name(std::string_view name);

// The profile's display name, or its id when the name is empty.
std::string profile_display_name(ado::ProfileResponse const& profile);

} // namespace brinkel::session
