#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/pull_request_enums.hpp"
#include "support/utc_instant.hpp"

namespace brinkel {

struct PrReviewer {
    std::string id; // the reviewer's identity id
    std::string display_name;
    ReviewerVote vote = ReviewerVote::no_vote;
    bool is_required = false;

    bool operator==(PrReviewer const&) const = default;
};

struct PullRequest {
    std::uint32_t id = 0;
    std::string title;
    std::optional<std::string> description; // never an empty text
    std::string author;                     // the creator's display name; empty when unnamed
    std::string source_branch;              // without "refs/heads/"
    std::string target_branch;
    PrStatus status = PrStatus::active;
    std::vector<PrReviewer> reviewers; // in the service's order
    PrBuildStatus build_status = PrBuildStatus::none;
    UtcInstant created_at{};
    std::string repo_id;
    std::string repository_name; // the repository id when the service's name is blank
    std::string project;
    std::string web_url;
    bool is_draft = false;
    std::optional<std::string> source_commit_id;
    PrMergeStatus merge_status = PrMergeStatus::not_set;
    std::optional<std::string> merge_commit_id;

    bool operator==(PullRequest const&) const = default;
};

} // namespace brinkel
