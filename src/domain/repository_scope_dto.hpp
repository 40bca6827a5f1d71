#pragma once

#include <string>

#include "support/json/record.hpp"

namespace brinkel {

// The workspace of a repository, work item or pull request creation command. Whether the
// texts are blank or belong to the signed-in account is the command's to check.
struct RepositoryScopeDto {
    std::string account_id;
    std::string org_id;
    std::string org_name; // as it appears in Azure DevOps addresses
    std::string project_id;

    bool operator==(RepositoryScopeDto const&) const = default;
};

} // namespace brinkel

namespace brinkel::json {

template <>
struct RecordTraits<RepositoryScopeDto> {
    using R = RepositoryScopeDto;
    static constexpr std::string_view name = "RepositoryScopeDto";
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&R::account_id>("accountId", Presence::required),
        field<&R::org_id>("orgId", Presence::required),
        field<&R::org_name>("orgName", Presence::required),
        field<&R::project_id>("projectId", Presence::required),
    };
};

} // namespace brinkel::json
