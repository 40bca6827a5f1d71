/*
 * Gives the repository commands their parameter structs and the JSON keys that fill them. Each
 * struct begins with a scope and a repository identifier, and its ArgumentTraits tuple lists those
 * two first, followed by an extra argument where the command takes one.
 */
#pragma once

// Arguments of the repository commands, in reading order. list_repositories and
// get_repository_pins read only the scope (ScopeArgs).

#include <string>

#include "application/commands/args/argument_list.hpp"
#include "domain/repository_scope_dto.hpp"
#include "domain/front_end_enums.hpp"

namespace brinkel {

// get_repository_detail, list_repository_branches, open_repository_web,
// copy_repository_clone_url
struct RepositoryArgs {
    RepositoryScopeDto scope;
    std::string repo_id;
};

// list_repository_pull_requests
struct RepositoryPullRequestsArgs {
    RepositoryScopeDto scope;
    std::string repo_id;
    PrFilterDto filter = PrFilterDto::assigned_to_me;
};

// set_repository_pin
struct SetRepositoryPinArgs {
    RepositoryScopeDto scope;
    std::string repo_id;
    // Carries the wanted value explicitly, so a request states true or false rather than asking
    // for a flip.
    bool pinned = false;
};

template <>
struct ArgumentTraits<RepositoryArgs> {
    using A = RepositoryArgs;
    // The scope is one nested object under its own key, unlike the pull request review commands,
    // which take org as a plain string.
    static constexpr auto arguments = std::tuple{argument<&A::scope>("scope"), argument<&A::repo_id>("repoId")};
};

template <>
struct ArgumentTraits<RepositoryPullRequestsArgs> {
    using A = RepositoryPullRequestsArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::scope>("scope"),
        argument<&A::repo_id>("repoId"),
        argument<&A::filter>("filter"),
    };
};

template <>
struct ArgumentTraits<SetRepositoryPinArgs> {
    using A = SetRepositoryPinArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::scope>("scope"),
        argument<&A::repo_id>("repoId"),
        argument<&A::pinned>("pinned"),
    };
};

} // namespace brinkel
