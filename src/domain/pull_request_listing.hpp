#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "domain/pull_request.hpp"

namespace brinkel {

// A reviewer as a list sees them: who, and how they voted.
struct PrReviewerMark {
    std::string_view id;
    ReviewerVote vote = ReviewerVote::no_vote;
};

// What a list shows of one pull request, its texts viewed where they are kept; the repository's
// name is its id where the service gave none, as in the records.
struct PullRequestSummary {
    std::uint32_t id = 0;
    std::string_view title;
    std::string_view author;
    std::string_view source_branch;
    std::string_view target_branch;
    PrStatus status = PrStatus::active;
    PrBuildStatus build_status = PrBuildStatus::none;
    UtcInstant created_at{};
    std::string_view repo_id;
    std::string_view repository_name;
    std::string_view project;
    std::string_view web_url;
    std::span<PrReviewerMark const> reviewers;
};

// A record's summary; `marks` holds its reviewers for as long as the summary is read.
PullRequestSummary summary_of(PullRequest const& record, std::vector<PrReviewerMark>& marks);

// A list as the list views read it, in its order: either records, or a stored copy read in
// place, which builds none. A long list's records are most of what its read costs.
class PullRequestListing {
public:
    virtual ~PullRequestListing() = default;
    virtual std::size_t size() const = 0;
    // A summary, and what it views, lasts only for its call.
    virtual void for_each(std::function<void(PullRequestSummary const&)> const& visit) const = 0;
};

class PullRequestRecords final : public PullRequestListing {
public:
    explicit PullRequestRecords(std::vector<PullRequest> records) : records_(std::move(records)) { }
    std::size_t size() const override { return records_.size(); }
    void for_each(std::function<void(PullRequestSummary const&)> const& visit) const override;

private:
    std::vector<PullRequest> records_;
};

std::unique_ptr<PullRequestListing const> listing_of(std::vector<PullRequest> records);

} // namespace brinkel
