/*
 * Pairs each pull request creation command with its argument struct and key list. Most values are
 * nested records whose own readers do the checking; a failure inside one comes back under the
 * outer argument's key. `scope` leads the lists that have it, so a bad scope is reported before
 * anything else.
 */
#pragma once

// Arguments of the pull request creation commands, in reading order.

#include <optional>
#include <string>

#include "application/commands/args/argument_list.hpp"
#include "application/commands/args/pr_creation_lookup.hpp"
#include "application/commands/args/pr_creation_records.hpp"

namespace brinkel {

// prepare_pr_creation: the scope travels inside the target.
struct PreparePrCreationArgs {
    // Sole argument of the command, so a separate `scope` key beside it is not read.
    PrCreationTargetDto target;
};

// retry_pr_creation_preparation
struct RetryPrCreationArgs {
    RepositoryScopeDto scope;
    std::string attempt_id;
};

// search_pr_creation_branches
struct SearchPrCreationBranchesArgs {
    RepositoryScopeDto scope;
    std::string repo_id;
    std::string search;
    // None when the key is absent or null, which lets a search be sent without a cursor.
    std::optional<std::string> cursor;
};

// create_pull_request
struct CreatePullRequestArgs {
    RepositoryScopeDto scope;
    CreatePrInputDto input;
};

// inspect_pr_creation
struct InspectPrCreationArgs {
    RepositoryScopeDto scope;
    PrCreationLookupDto lookup;
};

template <>
struct ArgumentTraits<PreparePrCreationArgs> {
    static constexpr auto arguments = std::tuple{argument<&PreparePrCreationArgs::target>("target")};
};

template <>
struct ArgumentTraits<RetryPrCreationArgs> {
    using A = RetryPrCreationArgs;
    // The attempt identifier is required: a retry without `attemptId` fails before the command has
    // its arguments.
    static constexpr auto arguments = std::tuple{argument<&A::scope>("scope"), argument<&A::attempt_id>("attemptId")};
};

template <>
struct ArgumentTraits<SearchPrCreationBranchesArgs> {
    using A = SearchPrCreationBranchesArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::scope>("scope"),
        argument<&A::repo_id>("repoId"),
        argument<&A::search>("search"),
        argument<&A::cursor>("cursor"),
    };
};

template <>
struct ArgumentTraits<CreatePullRequestArgs> {
    using A = CreatePullRequestArgs;
    static constexpr auto arguments = std::tuple{argument<&A::scope>("scope"), argument<&A::input>("input")};
};

template <>
struct ArgumentTraits<InspectPrCreationArgs> {
    using A = InspectPrCreationArgs;
    // `lookup` goes through the `ValueReader` of `PrCreationLookupDto`, which picks the variant by
    // `kind`; an unknown kind therefore fails as an invalid `lookup` argument.
    static constexpr auto arguments = std::tuple{argument<&A::scope>("scope"), argument<&A::lookup>("lookup")};
};

} // namespace brinkel
