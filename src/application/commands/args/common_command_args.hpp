/*
 * Holds the small argument structs that several commands reuse, each paired with the key list that
 * `read_command_args` follows. Changing a member or key here changes the call format of every
 * command named above the struct.
 */
#pragma once

// Argument lists that commands of several areas share, in reading order.

#include <optional>
#include <string>

#include "application/commands/args/argument_list.hpp"
#include "domain/repository_scope_dto.hpp"

namespace brinkel {

// clear_cache, logout
struct OptionalOrgArgs {
    // None when the key is absent or null; an empty string still counts as a given org.
    std::optional<std::string> org;
};

// list_projects
struct OrgArgs {
    std::string org;
};

// get_pr_sidebar_summary, list_pipelines
struct ProjectArgs {
    std::string org;
    std::string project;
};

// open_external, open_confirmed_work_item_link
struct UrlArgs {
    std::string url;
};

// list_repositories, get_repository_pins
struct ScopeArgs {
    // One nested object under `scope`, so a bad field inside it is reported as a failure of the
    // `scope` argument.
    RepositoryScopeDto scope;
};

template <>
struct ArgumentTraits<OptionalOrgArgs> {
    static constexpr auto arguments = std::tuple{argument<&OptionalOrgArgs::org>("org")};
};

template <>
struct ArgumentTraits<OrgArgs> {
    static constexpr auto arguments = std::tuple{argument<&OrgArgs::org>("org")};
};

template <>
struct ArgumentTraits<ProjectArgs> {
    using A = ProjectArgs;
    // `org` is read first, so it is the one named when both are missing.
    static constexpr auto arguments = std::tuple{argument<&A::org>("org"), argument<&A::project>("project")};
};

template <>
struct ArgumentTraits<UrlArgs> {
    static constexpr auto arguments = std::tuple{argument<&UrlArgs::url>("url")};
};

template <>
struct ArgumentTraits<ScopeArgs> {
    static constexpr auto arguments = std::tuple{argument<&ScopeArgs::scope>("scope")};
};

} // namespace brinkel
