/*
 * Maps the signed-in user's profile, from which the repository takes the user's own id and the
 * reviewer id of a batch approval.
 */
#pragma once

#include <optional>
#include <string>

#include "support/json/record.hpp"

namespace brinkel::ado {

// The signed-in user as the profile service describes them.
struct ProfileResponse {
    std::string id;
    std::string display_name;
    // When present, resolve_reviewer uses it as the reviewer id in place of id, even if it is
    // empty.
    std::optional<std::string> public_alias;
};

} // namespace brinkel::ado

namespace brinkel::json {

template <>
struct RecordTraits<ado::ProfileResponse> {
    static constexpr std::string_view name = "ProfileResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::ProfileResponse::id>("id", Presence::required),
        field<&ado::ProfileResponse::display_name>("displayName", Presence::defaulted),
        field<&ado::ProfileResponse::public_alias>("publicAlias", Presence::defaulted),
    };
};

} // namespace brinkel::json
