#pragma once

// Cache rows of pull requests: `pr:detail:` holds one PullRequestRec; `pr:list:` the compact
// list layout of pull_request_codecs.cpp, or, written by older builds, an array of PullRequestRec.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "domain/pull_request_enums.hpp"
#include "support/json/read_error.hpp"
#include "support/json/record.hpp"

namespace brinkel::cache {

struct ReviewerRec {
    std::string id;
    std::string display_name;
    ReviewerVote vote = ReviewerVote::no_vote;
    bool is_required = false;
    bool operator==(ReviewerRec const&) const = default;
};

struct PullRequestRec {
    std::uint32_t id = 0;
    std::string title;
    std::optional<std::string> description;
    std::string author; // the creator's display name
    std::string source_branch; // without "refs/heads/"
    std::string target_branch;
    PrStatus status = PrStatus::active;
    std::vector<ReviewerRec> reviewers; // in the pull request's reviewer order
    PrBuildStatus build_status = PrBuildStatus::none;
    std::int64_t created_at_ms = 0;
    std::string repo_id;
    std::string repository_name;
    std::string project;
    std::string web_url;
    bool is_draft = false;
    std::optional<std::string> source_commit_id;
    PrMergeStatus merge_status = PrMergeStatus::not_set;
    std::optional<std::string> merge_commit_id;
    bool operator==(PullRequestRec const&) const = default;
};

std::string serialize_pull_request_rec(PullRequestRec const& row);
std::string serialize_pull_request_rec_list(std::vector<PullRequestRec> const& rows);

std::expected<PullRequestRec, json::ReadError> read_pull_request_rec(std::string_view text);
std::expected<std::vector<PullRequestRec>, json::ReadError> read_pull_request_rec_list(std::string_view text);

} // namespace brinkel::cache

namespace brinkel::cache {

// One key list for the stored row and for the domain records read and written straight from
// it, so the two cannot drift apart. `CreatedAt` is the member holding the creation time and
// `CreatedIo` its reader and writer when that member is not epoch milliseconds already.
template <class R>
constexpr auto reviewer_row_fields()
{
    using json::field;
    using json::Presence;
    return std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::display_name>("display_name", Presence::required),
        field<&R::vote>("vote", Presence::required),
        field<&R::is_required>("is_required", Presence::required),
    };
}

// The last five keys came later: rows written before them still read, with defaults.
// `description` may be null but must be there in the array form.
template <class R, auto CreatedAt, class CreatedIo = void>
constexpr auto pull_request_row_fields()
{
    using json::field;
    using json::Presence;
    return std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::title>("title", Presence::required),
        field<&R::description>("description", Presence::optional),
        field<&R::author>("author", Presence::required),
        field<&R::source_branch>("source_branch", Presence::required),
        field<&R::target_branch>("target_branch", Presence::required),
        field<&R::status>("status", Presence::required),
        field<&R::reviewers>("reviewers", Presence::required),
        field<&R::build_status>("build_status", Presence::required),
        field<CreatedAt, CreatedIo>("created_at_ms", Presence::required),
        field<&R::repo_id>("repo_id", Presence::required),
        field<&R::repository_name>("repository_name", Presence::defaulted),
        field<&R::project>("project", Presence::required),
        field<&R::web_url>("web_url", Presence::required),
        field<&R::is_draft>("is_draft", Presence::defaulted),
        field<&R::source_commit_id>("source_commit_id", Presence::defaulted),
        field<&R::merge_status>("merge_status", Presence::defaulted),
        field<&R::merge_commit_id>("merge_commit_id", Presence::defaulted),
    };
}

} // namespace brinkel::cache

namespace brinkel::json {

template <>
struct RecordTraits<cache::ReviewerRec> {
    static constexpr std::string_view name = "ReviewerRec";
    static constexpr auto fields = cache::reviewer_row_fields<cache::ReviewerRec>();
};

template <>
struct RecordTraits<cache::PullRequestRec> {
    using R = cache::PullRequestRec;
    static constexpr std::string_view name = "PullRequestRec";
    static constexpr auto fields = cache::pull_request_row_fields<R, &R::created_at_ms>();
};

} // namespace brinkel::json
