/*
 * Declares the answers for repository lists, repository details, branches and pins, the functions
 * that build most of them from catalog records, and the JSON keys of each. The catalog types stay
 * on the input side: the answers hold their own strings, and times appear as text. A repository
 * has two shapes, a summary that only says what can be done with its addresses and a detail that
 * contains them. The list records wrap the item records, whose RecordTraits therefore also shape
 * the lists.
 */
#pragma once

// Answers of the repository commands. The pull request list of one repository is made by
// collect_pr_list_item_dtos (list_helpers.hpp) with the signed-in user's id.

#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "domain/catalog_records.hpp"
#include "support/json/record.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::commands {

// A row of the repository list. It leaves out the addresses themselves, so a reader that needs one
// has to get it from RepositoryDetailDto.
struct RepositorySummaryDto {
    std::string id;
    std::string name;
    std::string project_id;
    std::string project_name;
    std::optional<std::string> default_branch;
    bool is_disabled = false;
    bool is_in_maintenance = false;
    // True exactly when the repository has a web address, even if it is disabled or in
    // maintenance.
    bool can_open_web = false;
    // Stricter than can_open_web: a repository with both addresses that is in maintenance has
    // can_open_web true and this false.
    bool can_copy_clone_url = false;

    bool operator==(RepositorySummaryDto const&) const = default;
};

struct RepositoryListDto {
    std::vector<RepositorySummaryDto> repositories;
    std::string fetched_at;

    // Includes fetched_at, so to find out whether the repositories themselves changed, compare the
    // vectors and not the whole records.
    bool operator==(RepositoryListDto const&) const = default;
};

// Has the summary's identity and state members, but the real addresses in place of the two flags.
struct RepositoryDetailDto {
    std::string id;
    std::string name;
    std::string project_id;
    std::string project_name;
    std::optional<std::string> default_branch;
    bool is_disabled = false;
    bool is_in_maintenance = false;
    std::optional<std::string> web_url;
    // Can be set for a disabled repository or one in maintenance; the address alone does not mean
    // that copying it is offered.
    std::optional<std::string> clone_url;

    bool operator==(RepositoryDetailDto const&) const = default;
};

struct BranchDto {
    std::string name;
    std::string object_id;
    bool is_default = false;
    bool is_locked = false;

    bool operator==(BranchDto const&) const = default;
};

struct BranchListDto {
    std::vector<BranchDto> branches;
    std::string fetched_at;
    // Copied from the catalog's branch list. RepositoryListDto has no counterpart, so only branch
    // lists can report this.
    bool truncated = false;

    bool operator==(BranchListDto const&) const = default;
};

// Equality here depends on the order of the ids: the same pins in another order make a different
// record.
struct RepositoryPinsDto {
    std::vector<std::string> repository_ids; // in stored order
    bool persisted = false;                  // held by the persistent store

    bool operator==(RepositoryPinsDto const&) const = default;
};

// A disabled repository or one in maintenance offers no clone address to copy, though it
// may still have one.
RepositorySummaryDto repository_summary_dto_from_repository(CatalogRepository const& repository);
// The span is only read during the call. The result owns its strings, so the repositories may be
// released afterwards.
RepositoryListDto repository_list_dto(std::span<CatalogRepository const> repositories, UtcInstant fetched_at);
// Applies no rule to clone_url, unlike the summary. A caller that offers copying from this record
// has to look at is_disabled and is_in_maintenance itself.
RepositoryDetailDto build_repository_detail_record(CatalogRepository const& repository);
BranchDto branch_dto_from_branch(CatalogBranch const& branch);
// Takes the whole CatalogBranchList instead of a span of branches because the truncated flag
// travels with the list.
BranchListDto branch_list_dto(CatalogBranchList const& list, UtcInstant fetched_at);

} // namespace brinkel::commands

namespace brinkel::json {

// The keys are the camelCase forms of the member names, written out by hand. Renaming a member
// leaves the JSON as it is; changing a key text changes what readers of the answer must look for.
template <>
struct RecordTraits<commands::RepositorySummaryDto> {
    using R = commands::RepositorySummaryDto;
    static constexpr std::string_view name = "RepositorySummaryDto";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::name>("name", Presence::required),
        field<&R::project_id>("projectId", Presence::required),
        field<&R::project_name>("projectName", Presence::required),
        field<&R::default_branch>("defaultBranch", Presence::optional),
        field<&R::is_disabled>("isDisabled", Presence::required),
        field<&R::is_in_maintenance>("isInMaintenance", Presence::required),
        field<&R::can_open_web>("canOpenWeb", Presence::required),
        field<&R::can_copy_clone_url>("canCopyCloneUrl", Presence::required),
    };
};

template <>
struct RecordTraits<commands::RepositoryListDto> {
    using R = commands::RepositoryListDto;
    static constexpr std::string_view name = "RepositoryListDto";
    static constexpr auto fields = std::tuple{
        field<&R::repositories>("repositories", Presence::required),
        field<&R::fetched_at>("fetchedAt", Presence::required),
    };
};

// webUrl and cloneUrl are optional keys here, whereas the summary's canOpenWeb and canCopyCloneUrl
// are required, since a flag has a value even when there is no address.
template <>
struct RecordTraits<commands::RepositoryDetailDto> {
    using R = commands::RepositoryDetailDto;
    static constexpr std::string_view name = "RepositoryDetailDto";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::name>("name", Presence::required),
        field<&R::project_id>("projectId", Presence::required),
        field<&R::project_name>("projectName", Presence::required),
        field<&R::default_branch>("defaultBranch", Presence::optional),
        field<&R::is_disabled>("isDisabled", Presence::required),
        field<&R::is_in_maintenance>("isInMaintenance", Presence::required),
        field<&R::web_url>("webUrl", Presence::optional),
        field<&R::clone_url>("cloneUrl", Presence::optional),
    };
};

// Also describes each item inside BranchListDto, so a key changed here changes in the branch list
// too.
template <>
struct RecordTraits<commands::BranchDto> {
    using R = commands::BranchDto;
    static constexpr std::string_view name = "BranchDto";
    static constexpr auto fields = std::tuple{
        field<&R::name>("name", Presence::required),
        field<&R::object_id>("objectId", Presence::required),
        field<&R::is_default>("isDefault", Presence::required),
        field<&R::is_locked>("isLocked", Presence::required),
    };
};

template <>
struct RecordTraits<commands::BranchListDto> {
    using R = commands::BranchListDto;
    static constexpr std::string_view name = "BranchListDto";
    static constexpr auto fields = std::tuple{
        field<&R::branches>("branches", Presence::required),
        field<&R::fetched_at>("fetchedAt", Presence::required),
        field<&R::truncated>("truncated", Presence::required),
    };
};

template <>
struct RecordTraits<commands::RepositoryPinsDto> {
    using R = commands::RepositoryPinsDto;
    static constexpr std::string_view name = "RepositoryPinsDto";
    static constexpr auto fields = std::tuple{
        field<&R::repository_ids>("repositoryIds", Presence::required),
        field<&R::persisted>("persisted", Presence::required),
    };
};

} // namespace brinkel::json
