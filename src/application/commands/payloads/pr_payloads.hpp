/*
 * Declares the plain records that the pull request commands answer with, each paired with a
 * RecordTraits specialization that ties its members to JSON keys. A mapping fills the record, and
 * its traits supply the record's name and the tuple of fields; a member left out of that tuple has
 * no key. Members that are std::optional are listed as Presence::optional, the others as
 * Presence::required. The list item is a template shared by an owning and a borrowing form, and
 * the detail record builds on the owning form for both its members and its keys.
 */
#pragma once

// Answers of the pull request list, detail, sidebar and vote commands, and the payload of
// the `open-pull-request` event. Times are RFC 3339 texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "domain/pull_request_enums.hpp"
#include "support/json/record.hpp"

namespace brinkel::commands {

// One entry of PrDetailDto::reviewers. The vote is a ReviewerVote here, whereas
// PrDetailDto::my_vote carries a plain number.
struct ReviewerDto {
    std::string id;
    std::string display_name;
    ReviewerVote vote = ReviewerVote::no_vote;
    bool is_required = false;

    bool operator==(ReviewerDto const&) const = default;
};

// A list item whose texts are `Text`: strings in the answer, and views of the records while a
// list's IPC text is written, so that no text is copied on its way there.
template <class Text>
struct PrListItemOf {
    std::uint32_t id = 0;
    // In PrListItemView the `Text` members point into the source records, which must outlive the
    // item and stay unchanged until it has been written.
    Text title;
    Text author;
    Text source_branch;
    Text target_branch;
    PrStatus status = PrStatus::active;
    PrBuildStatus build_status = PrBuildStatus::none;
    std::uint64_t approved_count = 0;
    std::uint64_t reviewer_count = 0;
    // Owned in both forms, unlike the `Text` members around it, so that even an item of views can
    // hold a time text made just for it.
    std::string created_at;
    Text repo_id;
    Text repository_name;
    Text project;
    Text web_url;
    bool awaiting_my_vote = false;

    // Compares characters in both forms, since string_view equality does not look at addresses.
    bool operator==(PrListItemOf const&) const = default;
};
using PrListItemDto = PrListItemOf<std::string>;
using PrListItemView = PrListItemOf<std::string_view>;

// The list item's keys first, with the same values.
struct PrDetailDto : PrListItemDto {
    std::optional<std::string> description;
    std::vector<ReviewerDto> reviewers;
    bool is_draft = false;
    std::optional<std::string> source_commit_id;
    PrMergeStatus merge_status = PrMergeStatus::not_set;
    std::optional<std::string> merge_commit_id;
    std::int8_t my_vote = 0; // the service's number: 10, 5, 0, -5 or -10

    // The base takes part as well: two details whose own members are equal still differ when, say,
    // their titles do.
    bool operator==(PrDetailDto const&) const = default;
};

struct PrSidebarSummaryDto {
    std::uint32_t total_active = 0;
    // A count here, although the list item uses the same name and the same JSON key,
    // awaitingMyVote, for a flag.
    std::uint32_t awaiting_my_vote = 0;
    std::string updated_at;

    bool operator==(PrSidebarSummaryDto const&) const = default;
};

struct VoteResultDto {
    std::uint32_t pr_id = 0;
    ReviewerVote applied_vote = ReviewerVote::no_vote;
    std::string updated_at;

    bool operator==(VoteResultDto const&) const = default;
};

struct OpenPullRequestPayload {
    std::uint32_t pr_id = 0;
    std::string repo_id;
    std::string project;

    bool operator==(OpenPullRequestPayload const&) const = default;
};

} // namespace brinkel::commands

namespace brinkel::json {

template <>
struct RecordTraits<commands::ReviewerDto> {
    using R = commands::ReviewerDto;
    static constexpr std::string_view name = "ReviewerDto";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::display_name>("displayName", Presence::required),
        field<&R::vote>("vote", Presence::required),
        field<&R::is_required>("isRequired", Presence::required),
    };
};

// One specialization serves both forms, so an item of views and an item of strings have the same
// record name and the same keys. A member added to PrListItemOf needs an entry here, which
// PrDetailDto then picks up by itself.
template <class Text>
struct RecordTraits<commands::PrListItemOf<Text>> {
    using R = commands::PrListItemOf<Text>;
    static constexpr std::string_view name = "PrListItemDto";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::title>("title", Presence::required),
        field<&R::author>("author", Presence::required),
        field<&R::source_branch>("sourceBranch", Presence::required),
        field<&R::target_branch>("targetBranch", Presence::required),
        field<&R::status>("status", Presence::required),
        field<&R::build_status>("buildStatus", Presence::required),
        field<&R::approved_count>("approvedCount", Presence::required),
        field<&R::reviewer_count>("reviewerCount", Presence::required),
        field<&R::created_at>("createdAt", Presence::required),
        field<&R::repo_id>("repoId", Presence::required),
        field<&R::repository_name>("repositoryName", Presence::required),
        field<&R::project>("project", Presence::required),
        field<&R::web_url>("webUrl", Presence::required),
        field<&R::awaiting_my_vote>("awaitingMyVote", Presence::required),
    };
};

// Needed in its own right: the specialization for PrListItemOf matches that template only, not a
// struct derived from it.
template <>
struct RecordTraits<commands::PrDetailDto> {
    using R = commands::PrDetailDto;
    static constexpr std::string_view name = "PrDetailDto";
    // The base's entries name members of PrListItemDto, which a PrDetailDto object also has. The
    // tuples are joined at compile time, so the list item's traits must stay defined above this
    // point. The result is the 15 list keys followed by 7 of the detail's own, 22 in all.
    static constexpr auto fields = std::tuple_cat(RecordTraits<commands::PrListItemDto>::fields,
        std::tuple{
            field<&R::description>("description", Presence::optional),
            field<&R::reviewers>("reviewers", Presence::required),
            field<&R::is_draft>("isDraft", Presence::required),
            field<&R::source_commit_id>("sourceCommitId", Presence::optional),
            field<&R::merge_status>("mergeStatus", Presence::required),
            field<&R::merge_commit_id>("mergeCommitId", Presence::optional),
            field<&R::my_vote>("myVote", Presence::required),
        });
};

template <>
struct RecordTraits<commands::PrSidebarSummaryDto> {
    using R = commands::PrSidebarSummaryDto;
    static constexpr std::string_view name = "PrSidebarSummaryDto";
    static constexpr auto fields = std::tuple{
        field<&R::total_active>("totalActive", Presence::required),
        field<&R::awaiting_my_vote>("awaitingMyVote", Presence::required),
        field<&R::updated_at>("updatedAt", Presence::required),
    };
};

template <>
struct RecordTraits<commands::VoteResultDto> {
    using R = commands::VoteResultDto;
    static constexpr std::string_view name = "VoteResultDto";
    static constexpr auto fields = std::tuple{
        field<&R::pr_id>("prId", Presence::required),
        field<&R::applied_vote>("appliedVote", Presence::required),
        field<&R::updated_at>("updatedAt", Presence::required),
    };
};

template <>
struct RecordTraits<commands::OpenPullRequestPayload> {
    using R = commands::OpenPullRequestPayload;
    static constexpr std::string_view name = "OpenPullRequestPayload";
    static constexpr auto fields = std::tuple{
        field<&R::pr_id>("prId", Presence::required),
        field<&R::repo_id>("repoId", Presence::required),
        field<&R::project>("project", Presence::required),
    };
};

} // namespace brinkel::json
