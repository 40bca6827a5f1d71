/*
 * Defines the sign-in and workspace DTOs together with the tables that give their JSON shape. Each
 * DTO has a RecordTraits specialisation that pairs its members with camelCase keys, and the
 * mapping functions fill four of the five from domain records. A member added to a struct does not
 * appear in its table by itself: it needs a field entry too.
 */
#pragma once

// Answers of the sign-in and workspace commands.

#include <string>
#include <tuple>
#include <vector>

#include "domain/account.hpp"
#include "domain/account_enums.hpp"
#include "support/json/record.hpp"

namespace brinkel::commands {

// Nested in AccountDto, so a change of its keys also changes the sign-in answer.
struct OrganizationDto {
    std::string name;
    std::string id;
    std::string url;

    bool operator==(OrganizationDto const&) const = default;
};

struct AccountDto {
    std::string id;
    std::string display_name;
    // This is only the value of a default-constructed DTO; account_dto_from_account overwrites it
    // with the account's own method.
    AuthMethod auth_method = AuthMethod::pat;
    std::vector<OrganizationDto> organizations;
    bool offline = false; // the stored sign-in's account, answered while the network is gone
    bool session_only = false; // no keyring kept the sign-in: it ends with this run

    bool operator==(AccountDto const&) const = default;
};

struct ProjectDto {
    std::string id;
    std::string name;
    std::string org_name;

    bool operator==(ProjectDto const&) const = default;
};

// Wraps the account rather than flattening it, so the front end finds the account's members one
// level down, under "account".
struct LoginResultDto {
    std::string state = "success"; // the only state a finished sign-in answers
    AccountDto account;

    bool operator==(LoginResultDto const&) const = default;
};

// Holds the two identifiers only, with no names, and has no mapping function from a domain type
// here.
struct WorkspaceSelectionDto {
    std::string organization_id;
    std::string project_id;

    bool operator==(WorkspaceSelectionDto const&) const = default;
};

OrganizationDto organization_dto_from_organization(Organization const& organization);
// Copies everything it needs, so the DTO does not depend on the lifetime of the account passed in.
AccountDto account_dto_from_account(Account const& account);
ProjectDto project_dto_from_project(OrganizationProject const& project);
LoginResultDto login_result_dto_from_account(Account const& account);

} // namespace brinkel::commands

namespace brinkel::json {

// Specialisations must be visible before anything instantiates the template for that type, which
// is why they sit in the same header as the structs.
template <>
struct RecordTraits<commands::OrganizationDto> {
    using R = commands::OrganizationDto;
    static constexpr std::string_view name = "OrganizationDto";
    static constexpr auto fields = std::tuple{
        field<&R::name>("name", Presence::required),
        field<&R::id>("id", Presence::required),
        field<&R::url>("url", Presence::required),
    };
};

template <>
struct RecordTraits<commands::AccountDto> {
    using R = commands::AccountDto;
    static constexpr std::string_view name = "AccountDto";
    // The key texts are the contract with the front end: display_name travels as "displayName".
    // Renaming a C++ member leaves the JSON alone as long as its key stays the same.
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::display_name>("displayName", Presence::required),
        field<&R::auth_method>("authMethod", Presence::required),
        field<&R::organizations>("organizations", Presence::required),
        field<&R::offline>("offline", Presence::required),
        field<&R::session_only>("sessionOnly", Presence::required),
    };
};

template <>
struct RecordTraits<commands::ProjectDto> {
    using R = commands::ProjectDto;
    static constexpr std::string_view name = "ProjectDto";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::name>("name", Presence::required),
        field<&R::org_name>("orgName", Presence::required),
    };
};

template <>
struct RecordTraits<commands::LoginResultDto> {
    using R = commands::LoginResultDto;
    static constexpr std::string_view name = "LoginResultDto";
    // Both entries are required, so the state is part of the record although it has a single
    // value.
    static constexpr auto fields = std::tuple{
        field<&R::state>("state", Presence::required),
        field<&R::account>("account", Presence::required),
    };
};

template <>
struct RecordTraits<commands::WorkspaceSelectionDto> {
    using R = commands::WorkspaceSelectionDto;
    static constexpr std::string_view name = "WorkspaceSelectionDto";
    static constexpr auto fields = std::tuple{
        field<&R::organization_id>("organizationId", Presence::required),
        field<&R::project_id>("projectId", Presence::required),
    };
};

} // namespace brinkel::json
