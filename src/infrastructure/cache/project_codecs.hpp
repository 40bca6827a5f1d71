#pragma once

// An organisation's project list as a cache payload.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/account.hpp"

namespace brinkel::cache {

// The JSON list of ProjectRec rows in list order.
std::optional<std::string> encode_project_list(std::span<OrganizationProject const> projects);
// None when the payload does not read.
std::optional<std::vector<OrganizationProject>> decode_project_list(std::string_view payload);

} // namespace brinkel::cache
