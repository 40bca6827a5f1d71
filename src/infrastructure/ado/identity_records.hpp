#pragma once

#include <optional>
#include <string>

#include "support/json/record.hpp"

namespace brinkel::ado {

// The author of a work item update or comment.
struct RawIdentity {
    std::string display_name;
    std::optional<std::string> unique_name;
};

// The creator of a pull request.
struct IdentityRef {
    std::string display_name;
};

// The type of a branch policy; its display name names the policy.
struct PolicyTypeRef {
    std::string display_name;
};

// The author of a pull request thread comment.
struct CommentAuthorEntry {
    std::string id;
    std::string display_name;
};

} // namespace brinkel::ado

namespace brinkel::json {

template <>
struct RecordTraits<ado::RawIdentity> {
    static constexpr std::string_view name = "RawIdentity";
    static constexpr auto fields = std::tuple{
        field<&ado::RawIdentity::display_name>("displayName", Presence::required),
        // Optional in an object, yet an array form must still give it.
        field<&ado::RawIdentity::unique_name>("uniqueName", Presence::optional),
    };
};

template <>
struct RecordTraits<ado::IdentityRef> {
    static constexpr std::string_view name = "IdentityRef";
    static constexpr auto fields = std::tuple{
        field<&ado::IdentityRef::display_name>("displayName", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::PolicyTypeRef> {
    static constexpr std::string_view name = "PolicyTypeRef";
    static constexpr auto fields = std::tuple{
        field<&ado::PolicyTypeRef::display_name>("displayName", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::CommentAuthorEntry> {
    static constexpr std::string_view name = "CommentAuthorEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::CommentAuthorEntry::id>("id", Presence::defaulted),
        field<&ado::CommentAuthorEntry::display_name>("displayName", Presence::defaulted),
    };
};

} // namespace brinkel::json
