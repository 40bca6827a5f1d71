/*
 * Plain records for the organisation and project lists of Azure DevOps, each paired with a
 * RecordTraits specialisation that ties JSON member names to C++ members. The traits hold no
 * parsing code, only constexpr tables for the generic JSON support to work from. A member added to
 * a struct needs a line in its traits as well.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/json/record.hpp"

namespace brinkel::ado {

// One organisation the signed-in member belongs to.
struct AccountEntry {
    std::string account_id;
    std::string account_name;
    // Optional here and defaulted in the traits, while the id and the name are required.
    std::optional<std::string> account_uri;
};

struct AccountListResponse {
    std::vector<AccountEntry> value;
};

// One project of an organisation.
struct ProjectEntry {
    std::string id;
    std::string name;
};

struct ProjectListResponse {
    std::vector<ProjectEntry> value;
};

} // namespace brinkel::ado

namespace brinkel::json {

// RecordTraits belongs to brinkel::json, so its specialisations stand in that namespace and must
// be seen before their first use.
template <>
struct RecordTraits<ado::AccountEntry> {
    static constexpr std::string_view name = "AccountEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::AccountEntry::account_id>("accountId", Presence::required),
        field<&ado::AccountEntry::account_name>("accountName", Presence::required),
        field<&ado::AccountEntry::account_uri>("accountUri", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::AccountListResponse> {
    static constexpr std::string_view name = "AccountListResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::AccountListResponse::value>("value", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::ProjectEntry> {
    static constexpr std::string_view name = "ProjectEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::ProjectEntry::id>("id", Presence::required),
        field<&ado::ProjectEntry::name>("name", Presence::required),
    };
};

template <>
struct RecordTraits<ado::ProjectListResponse> {
    static constexpr std::string_view name = "ProjectListResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::ProjectListResponse::value>("value", Presence::defaulted),
    };
};

} // namespace brinkel::json
