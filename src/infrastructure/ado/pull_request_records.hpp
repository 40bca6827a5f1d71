/*
 * Maps the pull request JSON to plain structs: the pull request itself with its reviewers,
 * statuses and merge commits, and the list that wraps several of them. The RecordTraits
 * specializations tie members to JSON keys, and pull_request_from_entry turns a parsed entry into
 * the domain's PullRequest. Apart from the pull request number, the fields are marked defaulted,
 * so the code that uses an entry has to cope with empty texts and absent objects.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/ado/identity_records.hpp"
#include "infrastructure/ado/repository_records.hpp"
#include "support/json/record.hpp"

// Status words are kept as the service sent them; the pull request repository maps them.

namespace brinkel::ado {

// One reviewer with their vote; also the whole answer to casting a vote.
struct ReviewerEntry {
    // Compared without regard to ASCII case when approve_pull_request checks that the answer is
    // about the reviewer it voted for.
    std::string id;
    std::string display_name;
    // approve_pull_request expects 10 back here, so the default 0 of an answer without a vote
    // makes that check fail.
    std::int8_t vote = 0; // the service's vote number, sign kept
    bool is_required = false;
};

// One status posted on a pull request by a build or another check.
struct StatusEntry {
    std::string state;
};

struct CommitRef {
    // Stays empty when the object is sent without an id; fetch_file_content_at_commit then gives
    // empty text and sends no request.
    std::string commit_id;
};

// Serves single reads, the elements of a list, and the answer to the completing PATCH, so a change
// to a field's presence affects all three.
struct PullRequestEntry {
    // Marked required since it identifies the entry: get_pull_request_for_batch compares the
    // mapped number with the one it asked for.
    std::uint32_t pull_request_id = 0;
    std::string title;
    std::optional<std::string> description;
    std::string status;
    std::optional<IdentityRef> created_by;
    std::optional<std::string> creation_date; // as the service writes it
    std::string source_ref_name;
    std::string target_ref_name;
    // get_completion_readiness needs the project id inside it to ask for policy evaluations;
    // without one the readiness is unknown.
    std::optional<RepositoryRef> repository;
    std::vector<ReviewerEntry> reviewers;
    std::optional<std::vector<StatusEntry>> statuses; // none and empty stay distinct
    // The new side of a file diff is read at this commit.
    std::optional<CommitRef> last_merge_source_commit;
    // The old side of a file diff is read at this commit; when it is absent, the old text is
    // empty.
    std::optional<CommitRef> last_merge_target_commit;
    std::optional<CommitRef> last_merge_commit;
    // Its mapped form drives the switches in readiness_from_pull_request and
    // evaluate_completion_response.
    std::string merge_status;
    // An entry that does not say counts as no draft, so the readiness check moves on to the source
    // commit.
    bool is_draft = false;
};

struct PullRequestListResponse {
    std::vector<PullRequestEntry> value;
};

} // namespace brinkel::ado

namespace brinkel::json {

template <>
struct RecordTraits<ado::ReviewerEntry> {
    static constexpr std::string_view name = "ReviewerEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::ReviewerEntry::id>("id", Presence::defaulted),
        field<&ado::ReviewerEntry::display_name>("displayName", Presence::defaulted),
        field<&ado::ReviewerEntry::vote>("vote", Presence::defaulted),
        field<&ado::ReviewerEntry::is_required>("isRequired", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::StatusEntry> {
    static constexpr std::string_view name = "StatusEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::StatusEntry::state>("state", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::CommitRef> {
    static constexpr std::string_view name = "CommitRef";
    static constexpr auto fields = std::tuple{
        field<&ado::CommitRef::commit_id>("commitId", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::PullRequestEntry> {
    using R = ado::PullRequestEntry;
    static constexpr std::string_view name = "PullRequestEntry";
    static constexpr auto fields = std::tuple{
        field<&R::pull_request_id>("pullRequestId", Presence::required),
        field<&R::title>("title", Presence::defaulted),
        field<&R::description>("description", Presence::defaulted),
        field<&R::status>("status", Presence::defaulted),
        field<&R::created_by>("createdBy", Presence::defaulted),
        field<&R::creation_date>("creationDate", Presence::defaulted),
        field<&R::source_ref_name>("sourceRefName", Presence::defaulted),
        field<&R::target_ref_name>("targetRefName", Presence::defaulted),
        field<&R::repository>("repository", Presence::defaulted),
        field<&R::reviewers>("reviewers", Presence::defaulted),
        field<&R::statuses>("statuses", Presence::defaulted),
        field<&R::last_merge_source_commit>("lastMergeSourceCommit", Presence::defaulted),
        field<&R::last_merge_target_commit>("lastMergeTargetCommit", Presence::defaulted),
        field<&R::last_merge_commit>("lastMergeCommit", Presence::defaulted),
        field<&R::merge_status>("mergeStatus", Presence::defaulted),
        field<&R::is_draft>("isDraft", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::PullRequestListResponse> {
    static constexpr std::string_view name = "PullRequestListResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::PullRequestListResponse::value>("value", Presence::defaulted),
    };
};

} // namespace brinkel::json
